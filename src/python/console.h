// The console of one reading in Python: what the reading prints is kept here
// (its last 64 KiB), echoed to sys.stderr on request, and the interrupt the
// reading saw is kept to be raised once it has returned. Each call of read()
// has one of its own, handed to the reading as its Sink's context: readings
// in several threads never write into each other's console.
#pragma once

#include <Python.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "lpstage/console.h"

namespace pyhost {

inline constexpr std::size_t console_kept = 64 * 1024;

struct Console {
    std::string kept;           // the end of the console, at most console_kept bytes once trimmed
    std::uint64_t dropped = 0;  // bytes before it, not kept
    std::string last;           // the last message: why a stopped reading stopped
    bool echo = false;          // also write each message to sys.stderr
    bool main_thread = false;   // only the main thread sees Python's signals
    bool interrupted = false;   // a signal handler raised: the reading stops
    PyObject* error[3] = {};    // what it raised (type, value, traceback), owned
    std::chrono::steady_clock::time_point next_check{};
};

// The reading's Sink over console: its messages, and Python's signals as its
// interrupt test (asked without the GIL; each takes it only for a moment).
lpstage::Sink sink_of(Console& console);

// Keeps console_kept bytes of kept, counting the rest as dropped.
void trim(Console& console);

}  // namespace pyhost
