// The MEX entry of lpstage_readmex.mex, which lpstage_read.m calls: the
// extended reading of one file, answered as a struct.

#include <mex.h>

#include "mex/read_gateway.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    mexread::gateway(nlhs, reinterpret_cast<void**>(plhs), nrhs, reinterpret_cast<const void**>(prhs));
}
