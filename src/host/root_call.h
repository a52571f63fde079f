// The root call: root[0..size) + "/tmp/in.mps" is read into the root call's
// store in equality form and written to root[0..size) + "/tmp/default.mat".
#pragma once

#include <cstdint>

#include "lpstage/console.h"

namespace lpstage {

inline constexpr int root_length = 100;
inline constexpr int filename_length = 116;

// status: 0 when the MAT-file was written, -1 when the reading stopped or the
// file could not be written.
void LPSTAGE(const char* root, const std::int32_t& size, std::int32_t& status);

// Builds root[0..size) + suffix in a field of filename_length and gives it as
// a C string without trailing blanks, or answers false (with a message) when
// the prefix holds a NUL character, which would cut the path short.
bool compose_filename(const char* root, std::int32_t size, const char* suffix, char* name);

// The console of the host this module runs in: host::mexPrintf, and
// host::interrupt_pending for the interrupts.
Sink host_sink();

}  // namespace lpstage
