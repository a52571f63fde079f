// The two readings: the root call's, of fixed-column MPS into the fixed
// store, and the extended reading behind the one-call readers.
#pragma once

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"

namespace lpstage {

// The root call's reading of the file at path into root_store, in its fixed
// tables: false, with the reason printed, when it stopped (a full table
// stops it with that capacity's message).
bool read_root_file(const char* path, const Sink& sink);

}  // namespace lpstage
