// The dict of lpstage.read from the table of the result's variables: NAME
// bytes, BIG a float, A a scipy.sparse.csc_matrix over int32 indices, the
// columns 1-D float64 arrays; then for names the way back (names as str).

#include "python/store_arrays.h"

#include <pybind11/numpy.h>

#include <atomic>
#include <string>
#include <vector>

#include "result/variables.h"

namespace py = pybind11;

namespace pyhost {

namespace {

std::atomic<long> live{0};

// The capsule that owns a store: deleting it frees the store's tables
// exactly as the store mapped them (LpModel's destructor).
py::capsule owner_of(std::unique_ptr<Staged> staged) {
    py::capsule owner(staged.get(), [](void* memory) {
        delete static_cast<Staged*>(memory);
        --live;
    });
    staged.release();
    ++live;
    return owner;
}

// count values at first, which the owner keeps: no copy. An empty vector
// of the way back has no address; its array still has the owner as base.
template <class T>
py::array_t<T> view(const T* first, std::size_t count, const py::capsule& owner) {
    static const T none{};
    if (!first) first = &none;
    return py::array_t<T>({static_cast<py::ssize_t>(count)}, {static_cast<py::ssize_t>(sizeof(T))}, first,
                          owner);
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

// The store's matrix over its own 0-based tables: data, indices and indptr
// as they are (scipy keeps int32 indices, which hold every position).
py::object matrix(const lpstage::LpModel& lp, const py::capsule& owner) {
    const auto n = static_cast<std::size_t>(lp.n), nz = static_cast<std::size_t>(lp.nz);
    py::tuple parts = py::make_tuple(view(lp.aval + 1, nz, owner), view(lp.rowind + 1, nz, owner),
                                     view(lp.colstart + 1, n + 1, owner));
    py::object csc_matrix = py::module_::import("scipy.sparse").attr("csc_matrix");
    return csc_matrix(parts, py::arg("shape") = py::make_tuple(lp.m, lp.n), py::arg("copy") = false);
}

py::object value_of(const lpstage::Variable& variable, const Staged& staged, const py::capsule& owner) {
    const lpstage::Values values = variable.values(staged.lp, staged.back);
    switch (variable.kind) {
    case lpstage::Kind::text: return py::bytes(values.text, values.length);
    case lpstage::Kind::scalar: return py::float_(values.numbers[0]);
    case lpstage::Kind::column: return view(values.numbers, values.count, owner);
    case lpstage::Kind::sparse: return matrix(staged.lp, owner);
    case lpstage::Kind::name: return name(*values.name);
    case lpstage::Kind::names: return names(*values.list);
    }
    return py::none();
}

}  // namespace

void finish(Staged& staged) {
    if (staged.names) staged.back = lpstage::way_back(staged.lp);
    lpstage::keep_variable_tables(staged.lp);
}

py::dict dict_of(std::unique_ptr<Staged> staged) {
    const Staged& kept = *staged;
    const py::capsule owner = owner_of(std::move(staged));
    py::dict lp;
    for (const lpstage::Variable& variable : lpstage::result_variables)
        if (kept.names || !variable.with_names) lp[variable.name] = value_of(variable, kept, owner);
    return lp;
}

long live_stores() { return live.load(); }

}  // namespace pyhost
