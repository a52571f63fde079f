// What one finished reading gives Python: its tables, taken out of the
// store while the store is the reading's, and then the dict of lpstage.read.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "lpstage/extended.h"

namespace pyhost {

// A table as the reading lays it out: slot 0 unused, the values in slots
// 1..count of memory from std::malloc.
template <class T>
struct Table {
    T* base = nullptr;
    std::size_t count = 0;
};

struct Taken {
    char nameline[80];
    std::int32_t m = 0, n = 0;
    Table<double> aval, b, c, lbounds, ubounds, ifree;
    Table<std::int32_t> rowind, colstart;
    std::optional<lpstage::WayBack> back;  // with names

    Taken() = default;
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;
    ~Taken();  // frees what was not handed to Python
};

// The store of the reading that just finished, as tables of its own (no
// Python object: runs without the GIL). Throws std::bad_alloc.
void arrays_of_store(Taken& taken, bool names);

// The dict of lpstage.read; hands the tables over to numpy (the GIL held).
pybind11::dict dict_of(Taken& taken);

}  // namespace pyhost
