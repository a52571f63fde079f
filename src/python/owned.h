// numpy arrays over memory the module hands over: a malloc'd buffer (or a
// vector) becomes owned by a capsule, the array's base, which frees it when
// the last array or view over it goes. Nothing is copied.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace pyhost {

// Buffers handed over and not yet freed (for the tests of ownership).
long owned_buffers();

void count_owned(int change);

// A 1-D array of count values at base + offset; base, from std::malloc, is
// freed with std::free by the capsule. Takes base even when this throws.
template <class T>
pybind11::array_t<T> adopt(T* base, std::size_t offset, std::size_t count) {
    pybind11::capsule owner;
    try {
        owner = pybind11::capsule(base, [](void* memory) {
            std::free(memory);
            count_owned(-1);
        });
    } catch (...) {
        std::free(base);
        throw;
    }
    count_owned(+1);
    return pybind11::array_t<T>({count}, {sizeof(T)}, base + offset, owner);
}

// A 1-D array over the values of a vector, which the capsule keeps.
template <class T>
pybind11::array_t<T> adopt(std::vector<T>&& values) {
    auto* kept = new std::vector<T>(std::move(values));
    pybind11::capsule owner;
    try {
        owner = pybind11::capsule(kept, [](void* memory) {
            delete static_cast<std::vector<T>*>(memory);
            count_owned(-1);
        });
    } catch (...) {
        delete kept;
        throw;
    }
    count_owned(+1);
    return pybind11::array_t<T>({kept->size()}, {sizeof(T)}, kept->data(), owner);
}

}  // namespace pyhost
