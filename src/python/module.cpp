// _lpstage: the compiled part of the Python package lpstage. read() runs the
// extended reading in this process, without the GIL, and gives the dict of
// lpstage.read; lpstage/__init__.py checks the call and turns a stop into
// its exception.

#include <pybind11/pybind11.h>

#include <mutex>
#include <optional>
#include <string>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstageg/host.h"
#include "python/console.h"
#include "python/owned.h"
#include "python/store_arrays.h"

namespace py = pybind11;

namespace {

// The core keeps one reading's state for the whole process: one reading at
// a time, from its start to its tables taken.
std::mutex reading_guard;

lpstage::Format format_of(const std::string& word) {
    if (word == "auto") return lpstage::Format::automatic;
    if (word == "fixed") return lpstage::Format::fixed;
    if (word == "free") return lpstage::Format::free;
    throw py::value_error("lpstage.read: format must be one of auto, fixed, free, not '" + word + "'");
}

bool on_main_thread() {
    py::object main = py::module_::import("threading").attr("main_thread")();
    return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// One reading with its console set for this thread; the store is given back
// however the reading ends.
struct Reading {
    explicit Reading(pyhost::Console& sink) { pyhost::console = &sink; }
    ~Reading() {
        lpstage::release_tables();
        pyhost::console = nullptr;
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

// (lp or None, console bytes, bytes of the console not kept, the last
// message). Raises what a signal handler raised during the reading
// (KeyboardInterrupt for Ctrl-C) once the reading has stopped.
py::tuple read_lp(const py::bytes& path, const std::string& format, bool names, bool echo) {
    lpstage::ReadOptions options;
    options.format = format_of(format);
    options.names = names;
    const std::string file = path;
    pyhost::Console sink;
    sink.echo = echo;
    sink.main_thread = on_main_thread();
    pyhost::Taken taken;
    bool finished = false;
    {
        py::gil_scoped_release unlocked;
        std::lock_guard<std::mutex> one_at_a_time(reading_guard);
        Reading reading(sink);
        finished = lpstage::read_file(file.c_str(), options);
        std::string reason = sink.last;
        if (finished) pyhost::arrays_of_store(taken, names);
        if (finished) lpstage::say(" lpstage done ");
        lpstage::say(finished ? "STATUS = 0" : "STATUS NONZERO");
        host::mexPrintf("\n", 1);
        sink.last = std::move(reason);
    }
    pyhost::trim(sink);
    if (sink.interrupted) {
        PyErr_Restore(sink.error[0], sink.error[1], sink.error[2]);
        throw py::error_already_set();
    }
    py::object lp = finished ? py::object(pyhost::dict_of(taken)) : py::object(py::none());
    return py::make_tuple(lp, py::bytes(sink.kept), sink.dropped, py::bytes(sink.last));
}

// A buffer of count doubles 1..count after an unused slot, handed over as
// adopt() hands over a reading's tables: for the tests of ownership.
py::array_t<double> adopted_sample(std::size_t count) {
    auto* base = static_cast<double*>(std::malloc((count + 1) * sizeof(double)));
    if (!base) throw std::bad_alloc();
    for (std::size_t i = 0; i <= count; ++i) base[i] = static_cast<double>(i);
    return pyhost::adopt(base, 1, count);
}

}  // namespace

PYBIND11_MODULE(_lpstage, module) {
    module.doc() = "The compiled reading behind lpstage.read; see help(lpstage).";
    module.def("read", &read_lp, py::arg("path"), py::arg("format"), py::arg("names"), py::arg("echo"),
               "read(path: bytes, format, names, echo) -> (lp or None, console, dropped, last message)");
    module.def("_adopted_sample", &adopted_sample, py::arg("count"));
    module.def("_owned_buffers", &pyhost::owned_buffers);
}
