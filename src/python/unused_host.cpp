// The host operations the core's root call links (its gateway and the
// writer of its MAT-file) but the Python module never calls: the module reads
// with lpstage::read_file and builds its arrays itself. Each one fails.

#include <stdexcept>

#include "lpstageg/host.h"

namespace host {

void mexErrMsgTxt(const char* text) { throw std::logic_error(text); }

std::int32_t mxGetM(const mxArray*) { return 0; }
std::int32_t mxGetN(const mxArray*) { return 0; }
std::int32_t mxGetString(const mxArray*, char*, std::int32_t) { return 1; }
mxArray* mxCreateFull(std::int32_t, std::int32_t, std::int32_t) { return nullptr; }
mxArray* mxCreateSparse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return nullptr; }
double* mxGetPr(mxArray*) { return nullptr; }
mwIndex* mxGetIr(mxArray*) { return nullptr; }
mwIndex* mxGetJc(mxArray*) { return nullptr; }
void mxCopyReal8ToPtr(const double*, double*, std::int32_t) {}
void mxCopyInteger4ToPtr(const std::int32_t*, mwIndex*, std::int32_t) {}
void mxSetName(mxArray*, const char*) {}
void mxFreeMatrix(mxArray*) {}
int matPutMatrix(MATFile*, const mxArray*) { return 1; }

}  // namespace host
