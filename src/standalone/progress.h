// The command's progress line: on a terminal, a reading that takes more than
// a second shows how much of the file it has read, on one line of standard
// error that it rewrites; never in a pipe or a log.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "lpstage/console.h"

namespace standalone {

// The progress line of one reading.
struct ProgressLine {
    std::FILE* terminal = nullptr;                     // where the line is shown
    std::chrono::steady_clock::time_point started;     // when the reading started
    std::chrono::steady_clock::time_point last_shown;  // when the line was last rewritten
    bool shown = false;                                // a line stands on the terminal
    // The bytes the line shows: the count never goes back, though a decoder
    // that starts a stream over (a bzip2 file's blocks handed to the serial
    // decoder) reports less for a while.
    std::uint64_t done = 0;
};

// Has the reading that sink goes with report its progress on `terminal`
// (standard error where it is a terminal), none when it is null.
void start_progress(lpstage::Sink& sink, ProgressLine& line, std::FILE* terminal);
// Clears the line, if one was shown.
void end_progress(ProgressLine& line);

}  // namespace standalone
