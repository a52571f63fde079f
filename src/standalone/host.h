// The standalone host: in-memory arrays, the console on stdout. Also used by
// the tests, which catch the console in a string.
#pragma once

#include <stdexcept>
#include <string>

#include "host/host.h"

namespace host {

// What mexErrMsgTxt throws: the call ends, its text is the message.
struct GatewayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// While set, console output is appended here instead of going to stdout.
extern std::string* console_capture;

// While set, interrupt_pending answers what this answers (for tests); the
// command itself has no interrupt to see: SIGINT and SIGTERM end it.
extern bool (*interrupt_check)();

// A 1-by-N text array holding the bytes of text.
mxArray* make_text(const std::string& text);
// The single value of a full real array.
double scalar_value(const mxArray* array);

}  // namespace host
