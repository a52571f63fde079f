// The real MEX entry and the real API calls; built against the host's mex.h
// (mkoctfile --mex for Octave, mex for MATLAB).

#include "mex/real_api.h"

#include <mex.h>

#include <cstdlib>

// How each host tells of a pending Ctrl-C. Octave counts interrupts in
// octave_interrupt_state (quit.h): its handler raises it on SIGINT, and the
// interpreter acts on it once the MEX function returns. MATLAB answers
// utIsInterruptPending() of its libut, which the MATLAB build links (-lut).
#if defined(octave_mex_h)
#include <octave/quit.h>
#elif defined(MATLAB_MEX_FILE)
extern "C" bool utIsInterruptPending();
#endif

#include "lpstageg/host.h"

static_assert(sizeof(mwIndex) == sizeof(std::size_t), "sparse indices are taken as 64-bit");

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::mexFunction(nlhs, reinterpret_cast<host::mxArray**>(plhs), nrhs,
                     reinterpret_cast<const host::mxArray**>(prhs));
}

namespace mexapi {

namespace {
const mxArray* real(const Array* array) { return static_cast<const mxArray*>(array); }
mxArray* real(Array* array) { return static_cast<mxArray*>(array); }
}  // namespace

void print(const char* text, std::size_t length) {
    mexPrintf("%.*s", static_cast<int>(length), text);
}

void error(const char* text) {
    mexErrMsgTxt(text);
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

Array* create_full(std::size_t rows, std::size_t cols) { return mxCreateDoubleMatrix(rows, cols, mxREAL); }
Array* create_sparse(std::size_t rows, std::size_t cols, std::size_t nzmax) {
    return mxCreateSparse(rows, cols, nzmax, mxREAL);
}
double* values(Array* array) { return mxGetPr(real(array)); }
const double* values(const Array* array) { return mxGetPr(real(array)); }
std::size_t* row_indices(Array* array) { return reinterpret_cast<std::size_t*>(mxGetIr(real(array))); }
std::size_t* column_starts(Array* array) { return reinterpret_cast<std::size_t*>(mxGetJc(real(array))); }
void destroy(Array* array) { mxDestroyArray(real(array)); }

}  // namespace mexapi
