// Messages to the host console. Nothing adds a line break: all messages of a
// call run together on one line, as they are written.
#pragma once

namespace lpstage {

void say(const char* text);
// A formatted message; at most 1 KiB of it is printed.
[[gnu::format(printf, 1, 2)]] void sayf(const char* format, ...);

}  // namespace lpstage
