// Messages to the host console. Nothing adds a line break: all messages of a
// call run together on one line, as they are written.
//
// Each exact text is printed at most repeat_limit times in one reading; the
// first copy past that prints the repeat notice instead, once per reading
// whatever text brought it, and later copies print nothing.
#pragma once

#include <string>

namespace lpstage {

constexpr int repeat_limit = 1000;
constexpr char repeat_notice[] = " further copies of a repeated message are not shown ";

// Starts the counts of a reading afresh.
void console_new_reading();

// A text that never changes (a literal): its copies are counted by address.
void say(const char* text);
// A formatted message; at most 1 KiB of it is printed.
[[gnu::format(printf, 1, 2)]] void sayf(const char* format, ...);
// A formatted message that names path: one that fits in 1 KiB is printed as
// sayf prints it; a longer one has every copy of path in it shortened in the
// middle ("...") until it fits, so that the reason after it is kept whole.
[[gnu::format(printf, 2, 3)]] void sayf_path(const std::string& path, const char* format, ...);

// Polled by the reading between blocks of input: true, after printing why
// (once), when the host asks the call to stop (Ctrl-C in Octave or MATLAB).
bool reading_interrupted();

}  // namespace lpstage
