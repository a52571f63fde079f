// Host operations inside Octave or MATLAB: the console, the call's arguments
// and the arrays are the host's own; the MAT-file services are the shared ones
// of result/matfile, so the module needs no MAT-file library of its host's
// nor any other.

#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "result/matfile.h"
#include "mex/real_api.h"

namespace host {

namespace {

mexapi::Array* real(mxArray* array) { return array; }
const mexapi::Array* real(const mxArray* array) { return array; }

// The host's arrays carry no variable name: the one array being written at a
// time keeps its name here.
const mxArray* named_array = nullptr;
std::string array_name;

}  // namespace

void mexPrintf(const char* text, std::size_t length) { mexapi::print(text, length); }
void mexErrMsgTxt(const char* text) { mexapi::error(text); }
bool interrupt_pending() { return mexapi::interrupt_pending(); }

std::int32_t mxGetM(const mxArray* array) { return static_cast<std::int32_t>(mexapi::rows(real(array))); }
std::int32_t mxGetN(const mxArray* array) { return static_cast<std::int32_t>(mexapi::cols(real(array))); }

std::int32_t mxGetString(const mxArray* array, char* field, std::int32_t length) {
    if (!mexapi::is_text(real(array))) return 1;
    const std::size_t count = mexapi::elements(real(array));
    if (count > static_cast<std::size_t>(length)) return 1;
    // The host writes a terminating NUL: give it room for one more.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    if (mexapi::get_string(real(array), buffer.data(), buffer.size()) != 0) return 1;
    std::memcpy(field, buffer.data(), count);
    return 0;
}

mxArray* mxCreateFull(std::int32_t rows, std::int32_t cols, std::int32_t) {
    return static_cast<mxArray*>(
        mexapi::create_full(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)));
}

mxArray* mxCreateSparse(std::int32_t rows, std::int32_t cols, std::int32_t nzmax, std::int32_t) {
    return static_cast<mxArray*>(mexapi::create_sparse(
        static_cast<std::size_t>(rows), static_cast<std::size_t>(cols), static_cast<std::size_t>(nzmax)));
}

double* mxGetPr(mxArray* array) { return mexapi::values(real(array)); }
mwIndex* mxGetIr(mxArray* array) { return reinterpret_cast<mwIndex*>(mexapi::row_indices(real(array))); }
mwIndex* mxGetJc(mxArray* array) { return reinterpret_cast<mwIndex*>(mexapi::column_starts(real(array))); }

void mxCopyReal8ToPtr(const double* from, double* to, std::int32_t count) {
    if (count > 0) std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(count));
}

// The host's sparse indices are 64-bit: each 32-bit value is widened.
void mxCopyInteger4ToPtr(const std::int32_t* from, mwIndex* to, std::int32_t count) {
    auto* wide = reinterpret_cast<std::size_t*>(to);
    for (std::int32_t i = 0; i < count; ++i) wide[i] = static_cast<std::size_t>(from[i]);
}

void mxSetName(mxArray* array, const char* name) {
    named_array = array;
    array_name = name;
}

void mxFreeMatrix(mxArray* array) {
    if (array == named_array) named_array = nullptr;
    mexapi::destroy(real(array));
}

int matPutMatrix(MATFile* file, const mxArray* array) {
    const char* name = array == named_array ? array_name.c_str() : "";
    const std::size_t rows = mexapi::rows(real(array)), cols = mexapi::cols(real(array));
    auto* writable = const_cast<mxArray*>(array);
    if (!mexapi::is_sparse(real(array)))
        return mat_put_full(file, name, rows, cols, mexapi::values(real(array)));
    // The file takes 32-bit indices: narrow the host's 64-bit ones.
    const std::size_t* jc = mexapi::column_starts(real(writable));
    const std::size_t* ir = mexapi::row_indices(real(writable));
    std::vector<std::uint32_t> starts(jc, jc + cols + 1), indices(ir, ir + jc[cols]);
    return mat_put_sparse(file, name, rows, cols, mexapi::values(real(array)), indices.data(), starts.data());
}

}  // namespace host
