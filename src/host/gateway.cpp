// The module's entry: s = lpstage(root). Checks the call, takes the path
// prefix out of the text argument, runs one reading and answers its status.

#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "host/root_call.h"

namespace host {

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    // Word for word what callers have always matched, "arguments" included.
    if (nrhs != 1) mexErrMsgTxt("lpstage requires 1 input arguments");
    if (nlhs != 1) mexErrMsgTxt("lpstage requires 1 output argument");
    // The element count; an absurd one is capped here and refused by the fetch.
    const std::int64_t elements = std::int64_t{mxGetM(prhs[0])} * mxGetN(prhs[0]);
    const auto size = static_cast<std::int32_t>(elements < INT32_MAX ? elements : INT32_MAX);
    char root[lpstage::root_length];
    std::memset(root, ' ', sizeof root);
    std::int32_t status = mxGetString(prhs[0], root, sizeof root);
    if (status != 0) mexErrMsgTxt("path length must be less than 100");
    lpstage::LPSTAGE(root, size, status);
    lpstage::print(lpstage::host_sink(), status == 0 ? "STATUS = 0" : "STATUS NONZERO");
    plhs[0] = mxCreateFull(1, 1, 0);
    mxGetPr(plhs[0])[0] = static_cast<double>(status);
}

}  // namespace host
