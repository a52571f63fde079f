// _lpstage: the compiled part of the Python package lpstage. read() runs the
// extended reading in this process, without the GIL, into a store of its
// own, and gives the dict of lpstage.read over that store's tables;
// lpstage/__init__.py checks the call and turns a stop into its exception.
// Readings in several threads run at once: each has its store and console.

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "python/console.h"
#include "python/store_arrays.h"

namespace py = pybind11;

namespace {

lpstage::Format format_of(const std::string& word) {
    if (word == "auto") return lpstage::Format::automatic;
    if (word == "fixed") return lpstage::Format::fixed;
    if (word == "free") return lpstage::Format::free;
    throw py::value_error("lpstage.read: format must be one of auto, fixed, free, not '" + word + "'");
}

lpstage::Bounds bounds_of(const std::string& word) {
    if (word == "ignore") return lpstage::Bounds::ignore;
    if (word == "standard") return lpstage::Bounds::standard;
    throw py::value_error("lpstage.read: bounds must be ignore or standard, not '" + word + "'");
}

bool on_main_thread() {
    py::object main = py::module_::import("threading").attr("main_thread")();
    return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// (lp or None, console bytes, bytes of the console not kept, the last
// message). Raises what a signal handler raised during the reading
// (KeyboardInterrupt for Ctrl-C) once the reading has stopped.
py::tuple read_lp(const py::bytes& path, const std::string& format, bool names, const std::string& bounds,
                  int threads, bool echo) {
    const lpstage::ReadOptions options{
        .format = format_of(format), .bounds = bounds_of(bounds), .threads = threads};
    const std::string file = path;
    pyhost::Console console;
    console.echo = echo;
    console.main_thread = on_main_thread();
    const lpstage::Sink sink = pyhost::sink_of(console);
    auto staged = std::make_unique<pyhost::Staged>();
    staged->names = names;
    bool finished = false;
    {
        py::gil_scoped_release unlocked;
        finished = lpstage::read_file(file.c_str(), options, staged->lp, sink);
        const std::string reason = console.last;
        if (finished) pyhost::finish(*staged);
        if (finished) lpstage::print(sink, " lpstage done ");
        lpstage::print(sink, finished ? "STATUS = 0" : "STATUS NONZERO");
        lpstage::print(sink, "\n");
        console.last = reason;
    }
    pyhost::trim(console);
    if (console.interrupted) {
        staged.reset();  // the memory goes back before the exception is seen
        PyErr_Restore(console.error[0], console.error[1], console.error[2]);
        throw py::error_already_set();
    }
    py::object lp = finished ? py::object(pyhost::dict_of(std::move(staged))) : py::object(py::none());
    return py::make_tuple(lp, py::bytes(console.kept), console.dropped, py::bytes(console.last));
}

}  // namespace

PYBIND11_MODULE(_lpstage, module) {
    module.doc() = "The compiled reading behind lpstage.read; see help(lpstage).";
    module.def("read", &read_lp, py::arg("path"), py::arg("format"), py::arg("names"), py::arg("bounds"),
               py::arg("threads"), py::arg("echo"),
               "read(path: bytes, format, names, bounds, threads, echo) -> (lp or None, console, dropped, "
               "last message)");
    module.def("_live_stores", &pyhost::live_stores);
}
