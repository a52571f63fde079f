// The Sink of a reading in Python: the console goes to the call's Console
// (and, with echo, to sys.stderr); an interrupt is Python's own signal
// handling, asked between blocks of input on the main thread.

#include "python/console.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace pyhost {

namespace {

// Between two looks at Python's signals: short against the 0.2 s a user
// waits for Ctrl-C, long against the time the GIL is taken.
constexpr std::chrono::milliseconds check_interval{20};

void echo(const char* text, std::size_t length) {
    py::gil_scoped_acquire gil;
    PyObject* line = PyUnicode_DecodeLatin1(text, static_cast<Py_ssize_t>(length), nullptr);
    PyObject* stderr_file = PySys_GetObject("stderr");  // borrowed
    if (line && stderr_file && stderr_file != Py_None) {
        PyObject* done = PyObject_CallMethod(stderr_file, "write", "O", line);
        Py_XDECREF(done);
        if (done) Py_XDECREF(PyObject_CallMethod(stderr_file, "flush", nullptr));
    }
    Py_XDECREF(line);
    // A console that cannot be written to must not stop the reading.
    PyErr_Clear();
}

void write(void* context, const char* text, std::size_t length) {
    Console& console = *static_cast<Console*>(context);
    console.kept.append(text, length);
    console.last.assign(text, length);
    // Trimmed now and then, not at every message: a console of any size is
    // kept in bounded memory at a cost per byte that does not grow.
    if (console.kept.size() > 2 * console_kept) trim(console);
    if (console.echo) echo(text, length);
}

bool interrupted(void* context) {
    Console& console = *static_cast<Console*>(context);
    if (!console.main_thread) return false;
    if (console.interrupted) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < console.next_check) return false;
    console.next_check = now + check_interval;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    PyErr_Fetch(&console.error[0], &console.error[1], &console.error[2]);
    console.interrupted = true;
    return true;
}

}  // namespace

lpstage::Sink sink_of(Console& console) {
    lpstage::Sink sink;
    sink.write = write;
    sink.interrupted = interrupted;
    sink.context = &console;
    return sink;
}

void trim(Console& console) {
    if (console.kept.size() <= console_kept) return;
    const std::size_t extra = console.kept.size() - console_kept;
    console.kept.erase(0, extra);
    console.dropped += extra;
}

}  // namespace pyhost
