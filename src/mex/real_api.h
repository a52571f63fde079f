// The few calls of the real MEX API (Octave's or MATLAB's) that the adapter
// needs, behind names of our own. Only real_api.cpp and the entries under
// src/mex/entries include mex.h: MATLAB's headers turn API names into
// macros, which must not reach our definitions.
#pragma once

#include <cstddef>
#include <string>

namespace mexapi {

using Array = void;  // a real mxArray

void print(const char* text, std::size_t length);
[[noreturn]] void error(const char* text);
// An error with an identifier, as error(id, text) raises it.
[[noreturn]] void error(const char* id, const char* text);
// A Ctrl-C that the host has seen and not yet acted on.
bool interrupt_pending();

std::size_t rows(const Array* array);
std::size_t cols(const Array* array);
bool is_text(const Array* array);
bool is_sparse(const Array* array);
std::size_t elements(const Array* array);
// The host's own string fetch: room for buflen-1 characters and a NUL.
int get_string(const Array* array, char* buffer, std::size_t buflen);
// The text of a char array as the host passes text to the C library (the
// bytes of an Octave text; MATLAB's multibyte form): false when it holds a
// NUL character, which a C string would cut short.
bool get_text(const Array* array, std::string& text);
// A real, non-sparse numeric or logical array of one element, and its value.
bool is_scalar(const Array* array);
double scalar(const Array* array);

Array* create_full(std::size_t rows, std::size_t cols);
Array* create_sparse(std::size_t rows, std::size_t cols, std::size_t nzmax);
double* values(Array* array);
const double* values(const Array* array);
// Sparse row indices and column starts, in the host's width (64-bit).
std::size_t* row_indices(Array* array);
std::size_t* column_starts(Array* array);
void destroy(Array* array);

// A 1-by-k char array with one character per byte, of that byte's code, as
// the host's load gives the characters of a MAT-file: MATLAB's 16-bit
// characters hold the codes themselves, Octave's 8-bit text holds them in
// UTF-8 (a byte above 127 takes two).
Array* create_text(const char* bytes, std::size_t length);
// A 1-by-1 struct with these fields, all empty until set; set_field takes
// over value.
Array* create_struct(const char* const* fields, int count);
void set_field(Array* record, int field, Array* value);
// A rows-by-1 cell array, all empty until set; set_cell takes over value.
Array* create_cell(std::size_t rows);
void set_cell(Array* cell, std::size_t index, Array* value);

}  // namespace mexapi
