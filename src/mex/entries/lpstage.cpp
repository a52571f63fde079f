// The MEX entry of lpstage.mex: s = lpstage(root), the module's own call.

#include <mex.h>

#include "host/host.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::mexFunction(nlhs, reinterpret_cast<host::mxArray**>(plhs), nrhs,
                      reinterpret_cast<const host::mxArray**>(prhs));
}
