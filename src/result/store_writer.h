// The writer of a finished store: the MAT-file of its variables
// (result/variables.h), through the host's MAT-file operations.
#pragma once

#include "lpstage/console.h"
#include "lpstage/model.h"

namespace lpstage {

// Writes the store as a MAT-file at path: the eight variables, then, with
// names, the way back. Prints " lpstage done " when written; false, with the
// reason printed, when it could not be written (path then stays as it was).
bool write_mat(const LpModel& lp, const char* path, bool names, const Sink& sink);

// write_mat for a caller done with the store: its tables are released, on a
// thread of their own, while the file is put in place and the file it
// replaces is removed (the kernel frees that file's pages then, which takes
// about as long as the release: 15 ms each for 254 MB).
bool write_mat_releasing(LpModel& lp, const char* path, bool names, const Sink& sink);

}  // namespace lpstage
