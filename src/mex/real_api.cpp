// The real API calls, built against the host's mex.h (mkoctfile --mex for
// Octave, mex for MATLAB). Each MEX file's entry is in src/mex/entries.

#include "mex/real_api.h"

#include <mex.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// How each host tells of a pending Ctrl-C. Octave counts interrupts in
// octave_interrupt_state (quit.h): its handler raises it on SIGINT, and the
// interpreter acts on it once the MEX function returns. MATLAB answers
// utIsInterruptPending() of its libut, which the MATLAB build links (-lut).
#if defined(octave_mex_h)
#include <octave/quit.h>
#elif defined(MATLAB_MEX_FILE)
extern "C" bool utIsInterruptPending();
#endif

static_assert(sizeof(mwIndex) == sizeof(std::size_t), "sparse indices are taken as 64-bit");

namespace mexapi {

namespace {
const mxArray* real(const Array* array) { return static_cast<const mxArray*>(array); }
mxArray* real(Array* array) { return static_cast<mxArray*>(array); }
}  // namespace

void print(const char* text, std::size_t length) { mexPrintf("%.*s", static_cast<int>(length), text); }

void error(const char* text) {
    mexErrMsgTxt(text);
    std::abort();  // not reached: the host ends the call
}

void error(const char* id, const char* text) {
    mexErrMsgIdAndTxt(id, "%s", text);
    std::abort();  // not reached: the host ends the call
}

bool interrupt_pending() {
#if defined(octave_mex_h)
    return octave_interrupt_state > 0;
#elif defined(MATLAB_MEX_FILE)
    return utIsInterruptPending();
#else
    return false;
#endif
}

std::size_t rows(const Array* array) { return mxGetM(real(array)); }
std::size_t cols(const Array* array) { return mxGetN(real(array)); }
bool is_text(const Array* array) { return mxIsChar(real(array)); }
bool is_sparse(const Array* array) { return mxIsSparse(real(array)); }
std::size_t elements(const Array* array) { return mxGetNumberOfElements(real(array)); }

int get_string(const Array* array, char* buffer, std::size_t buflen) {
    return mxGetString(real(array), buffer, buflen);
}

bool get_text(const Array* array, std::string& text) {
    const mxChar* chars = mxGetChars(real(array));
    const std::size_t count = elements(array);
    if (count > 0 && (!chars || std::find(chars, chars + count, mxChar{0}) != chars + count)) return false;
    char* converted = mxArrayToString(real(array));
    if (!converted) return false;
    text = converted;
    mxFree(converted);
    return true;
}

bool is_scalar(const Array* array) {
    return (mxIsNumeric(real(array)) || mxIsLogical(real(array))) && !mxIsComplex(real(array)) &&
           !mxIsSparse(real(array)) && elements(array) == 1;
}

double scalar(const Array* array) { return mxGetScalar(real(array)); }

Array* create_full(std::size_t rows, std::size_t cols) { return mxCreateDoubleMatrix(rows, cols, mxREAL); }
Array* create_sparse(std::size_t rows, std::size_t cols, std::size_t nzmax) {
    return mxCreateSparse(rows, cols, nzmax, mxREAL);
}
double* values(Array* array) { return mxGetPr(real(array)); }
const double* values(const Array* array) { return mxGetPr(real(array)); }
std::size_t* row_indices(Array* array) { return reinterpret_cast<std::size_t*>(mxGetIr(real(array))); }
std::size_t* column_starts(Array* array) { return reinterpret_cast<std::size_t*>(mxGetJc(real(array))); }
void destroy(Array* array) { mxDestroyArray(real(array)); }

Array* create_text(const char* bytes, std::size_t length) {
    std::vector<mxChar> text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto code = static_cast<unsigned char>(bytes[i]);
        if (sizeof(mxChar) > 1 || code < 0x80) {
            text.push_back(static_cast<mxChar>(code));
        } else {
            text.push_back(static_cast<mxChar>(0xC0 | code >> 6));
            text.push_back(static_cast<mxChar>(0x80 | (code & 0x3F)));
        }
    }
    const mwSize dims[2] = {1, static_cast<mwSize>(text.size())};
    mxArray* array = mxCreateCharArray(2, dims);
    std::copy(text.begin(), text.end(), mxGetChars(array));
    return array;
}

Array* create_struct(const char* const* fields, int count) {
    return mxCreateStructMatrix(1, 1, count, const_cast<const char**>(fields));
}

void set_field(Array* record, int field, Array* value) {
    mxSetFieldByNumber(real(record), 0, field, real(value));
}

Array* create_cell(std::size_t rows) { return mxCreateCellMatrix(rows, 1); }

void set_cell(Array* cell, std::size_t index, Array* value) { mxSetCell(real(cell), index, real(value)); }

}  // namespace mexapi
