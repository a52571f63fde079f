#include "lpstage/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lpstageg/host.h"

namespace lpstage {

void say(const char* text) { host::mexPrintf(text, std::strlen(text)); }

void sayf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    host::mexPrintf(text, static_cast<std::size_t>(length));
}

bool reading_interrupted() { return false; }

}  // namespace lpstage
