// The command's progress line: on a terminal, a reading that takes more than
// a second shows how much of the file it has read, on one line of standard
// error that it rewrites; never in a pipe or a log.
#pragma once

#include "lpstage/console.h"

namespace standalone {

// Has the reading that sink goes with report its progress, on a terminal.
void start_progress(lpstage::Sink& sink);
// Clears the line, if one was shown.
void end_progress();

}  // namespace standalone
