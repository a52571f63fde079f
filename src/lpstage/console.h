// Messages to the host console. Nothing adds a line break: all messages of a
// call run together on one line, as they are written.
#pragma once

namespace lpstage {

void say(const char* text);
// A formatted message; at most 1 KiB of it is printed.
[[gnu::format(printf, 1, 2)]] void sayf(const char* format, ...);

// Polled by the reading between blocks of input: true, after printing why,
// when the host asks the call to stop (Ctrl-C in Octave or MATLAB).
bool reading_interrupted();

}  // namespace lpstage
