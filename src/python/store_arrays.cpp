// The dict of lpstage.read, from the store, in the order and types of the
// MAT-file's variables as scipy.io.loadmat gives them (then read()'s own
// types): NAME bytes, BIG float, A a scipy.sparse.csc_matrix over int32
// indices, the others 1-D float64 arrays; then for names the way back.

#include "python/store_arrays.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "lpstage/model.h"
#include "python/owned.h"

namespace py = pybind11;

namespace pyhost {

namespace {

// The store's tables are the reading's working tables, some of them static:
// each is copied once, into a table laid out as the store's (slot 0, then
// the values) so that a store that hands over malloc'd tables replaces this
// copy with taking them.
template <class T>
Table<T> copied(const T* table, std::size_t count) {
    auto* base = static_cast<T*>(std::malloc((count + 1) * sizeof(T)));
    if (!base) throw std::bad_alloc();
    base[0] = T{};
    if (count > 0) std::memcpy(base + 1, table + 1, count * sizeof(T));
    return {base, count};
}

template <class T>
py::array_t<T> handed_over(Table<T>& table) {
    T* base = table.base;
    table.base = nullptr;
    return adopt(base, 1, table.count);
}

py::str name(const std::string& bytes) {
    PyObject* text =
        PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
    if (!text) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

py::list names(const std::vector<std::string>& list) {
    py::list out(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) out[i] = name(list[i]);
    return out;
}

}  // namespace

Taken::~Taken() {
    for (Table<double>* table : {&aval, &b, &c, &lbounds, &ubounds, &ifree}) std::free(table->base);
    std::free(rowind.base);
    std::free(colstart.base);
}

void arrays_of_store(Taken& taken, bool with_names) {
    const lpstage::LpModel& lp = lpstage::lp;
    const auto m = static_cast<std::size_t>(lp.m), n = static_cast<std::size_t>(lp.n);
    const auto nz = static_cast<std::size_t>(lp.nz);
    std::memcpy(taken.nameline, lp.nameline, sizeof taken.nameline);
    taken.m = lp.m;
    taken.n = lp.n;
    taken.aval = copied(lp.aval, nz);
    taken.rowind = copied(lp.rowind, nz);
    taken.colstart = copied(lp.colstart, n + 1);
    taken.b = copied(lp.b, m);
    taken.c = copied(lp.c, n);
    taken.lbounds = copied(lp.lbounds, n);
    taken.ubounds = copied(lp.ubounds, n);
    taken.ifree = copied(lp.ifree, static_cast<std::size_t>(lp.nfree));
    if (with_names) taken.back = lpstage::way_back();
}

py::dict dict_of(Taken& taken) {
    py::dict lp;
    lp["NAME"] = py::bytes(taken.nameline, sizeof taken.nameline);
    lp["BIG"] = py::float_(lpstage::BIG);
    // scipy keeps arrays of its index type as they are: int32 for every
    // matrix of 32-bit positions.
    py::object csc_matrix = py::module_::import("scipy.sparse").attr("csc_matrix");
    py::tuple parts =
        py::make_tuple(handed_over(taken.aval), handed_over(taken.rowind), handed_over(taken.colstart));
    lp["A"] = csc_matrix(parts, py::arg("shape") = py::make_tuple(taken.m, taken.n), py::arg("copy") = false);
    lp["b"] = handed_over(taken.b);
    lp["c"] = handed_over(taken.c);
    lp["lbounds"] = handed_over(taken.lbounds);
    lp["ubounds"] = handed_over(taken.ubounds);
    lp["ifree"] = handed_over(taken.ifree);
    if (taken.back) {
        lpstage::WayBack& back = *taken.back;
        lp["rownames"] = names(back.rownames);
        lp["colnames"] = names(back.colnames);
        lp["objname"] = name(back.objname);
        lp["objsense"] = py::float_(back.objsense);
        lp["colkind"] = adopt(std::move(back.colkind));
        lp["colorigin"] = adopt(std::move(back.colorigin));
        lp["intcols"] = adopt(std::move(back.intcols));
    }
    return lp;
}

}  // namespace pyhost
