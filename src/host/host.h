// The host operations the module relies on: console, arrays and MAT-files.
//
// Every host (Octave or MATLAB MEX, the standalone command) implements these
// in namespace host, so they never clash with the names of a real mex.h.
// Arrays, MAT-files and sparse index vectors are opaque: each host has its own
// layout (Octave's sparse indices are 64-bit, the standalone host's 32-bit).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lpstage/file_identity.h"

namespace host {

struct mxArray;
struct MATFile;
struct mwIndex;

// Console and errors.
void mexPrintf(const char* text, std::size_t length);  // exactly these bytes, no line break
[[noreturn]] void mexErrMsgTxt(const char* text);      // ends the call with an error
// Whether the user asked the running call to stop (Ctrl-C in Octave or
// MATLAB); the host itself still ends the call its own way after it returns.
bool interrupt_pending();

// Arrays.
std::int32_t mxGetM(const mxArray* array);
std::int32_t mxGetN(const mxArray* array);
// Copies the characters of a text array into field[0..length): 0 on success,
// nonzero when the array is no text or holds more than length characters.
std::int32_t mxGetString(const mxArray* array, char* field, std::int32_t length);
mxArray* mxCreateFull(std::int32_t rows, std::int32_t cols, std::int32_t complex_flag);
mxArray* mxCreateSparse(std::int32_t rows, std::int32_t cols, std::int32_t nzmax, std::int32_t complex_flag);
// The data addresses of a sparse array are targets for the copy operations
// only. A host may lend an array the copied tables instead of copying them
// (a sparse array's, or a full array's values copied whole in one copy):
// they must outlive the array's writing.
double* mxGetPr(mxArray* array);
mwIndex* mxGetIr(mxArray* array);
mwIndex* mxGetJc(mxArray* array);
void mxCopyReal8ToPtr(const double* from, double* to, std::int32_t count);
void mxCopyInteger4ToPtr(const std::int32_t* from, mwIndex* to, std::int32_t count);
void mxSetName(mxArray* array, const char* name);
void mxFreeMatrix(mxArray* array);

// MAT-files. A file is built under a temporary name and appears under its own
// name only when matClose succeeds; every call answers 0 on success. A file
// is never put in the place of `source`, the file its contents were read from.
MATFile* matOpen(const char* name, const char* mode, const lpstage::FileIdentity& source);
int matPutString(MATFile* file, const char* name, const char* text, std::size_t length);
int matPutMatrix(MATFile* file, const mxArray* array);
// A rows-by-cols char matrix, bytes[] column after column, each byte the
// code of its character.
int matPutCharMatrix(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const char* bytes);
int matClose(MATFile* file);
// Gives up a file being written: nothing appears under its name. `why`, when
// given, becomes the last error ("gave up writing F" else).
void matAbandon(MATFile* file, const char* why = nullptr);
// Why the last failed MAT-file operation failed (empty when none did).
const char* matLastError();

// The module's entry, called by every host as MATLAB calls a MEX function.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace host
