// The few calls of the real MEX API (Octave's or MATLAB's) that the adapter
// needs, behind names of our own. Only real_api.cpp includes mex.h: MATLAB's
// headers turn API names into macros, which must not reach our definitions.
#pragma once

#include <cstddef>

namespace mexapi {

using Array = void;  // a real mxArray

void print(const char* text, std::size_t length);
[[noreturn]] void error(const char* text);
// A Ctrl-C that the host has seen and not yet acted on.
bool interrupt_pending();

std::size_t rows(const Array* array);
std::size_t cols(const Array* array);
bool is_text(const Array* array);
bool is_sparse(const Array* array);
std::size_t elements(const Array* array);
// The host's own string fetch: room for buflen-1 characters and a NUL.
int get_string(const Array* array, char* buffer, std::size_t buflen);

Array* create_full(std::size_t rows, std::size_t cols);
Array* create_sparse(std::size_t rows, std::size_t cols, std::size_t nzmax);
double* values(Array* array);
const double* values(const Array* array);
// Sparse row indices and column starts, in the host's width (64-bit).
std::size_t* row_indices(Array* array);
std::size_t* column_starts(Array* array);
void destroy(Array* array);

}  // namespace mexapi
