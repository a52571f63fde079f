// Host operations of the Python module: the console goes to the running
// reading's Console (and, with echo, to sys.stderr); an interrupt is Python's
// own signal handling, asked between blocks of input on the main thread.

#include <pybind11/pybind11.h>

#include "lpstageg/host.h"
#include "python/console.h"

namespace py = pybind11;

namespace pyhost {

thread_local Console* console = nullptr;

void trim(Console& sink) {
    if (sink.kept.size() <= console_kept) return;
    const std::size_t extra = sink.kept.size() - console_kept;
    sink.kept.erase(0, extra);
    sink.dropped += extra;
}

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

}  // namespace

}  // namespace pyhost

namespace host {

void mexPrintf(const char* text, std::size_t length) {
    pyhost::Console* sink = pyhost::console;
    if (!sink) return;
    sink->kept.append(text, length);
    sink->last.assign(text, length);
    // Trimmed now and then, not at every message: a console of any size is
    // kept in bounded memory at a cost per byte that does not grow.
    if (sink->kept.size() > 2 * pyhost::console_kept) pyhost::trim(*sink);
    if (sink->echo) pyhost::echo(text, length);
}

bool interrupt_pending() {
    pyhost::Console* sink = pyhost::console;
    if (!sink || !sink->main_thread) return false;
    if (sink->interrupted) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < sink->next_check) return false;
    sink->next_check = now + pyhost::check_interval;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    PyErr_Fetch(&sink->error[0], &sink->error[1], &sink->error[2]);
    sink->interrupted = true;
    return true;
}

}  // namespace host
