// The gateway of lpstage_readmex: [status, lp] = lpstage_readmex(file,
// format, names, bounds) reads file with the extended reading and answers the LP as
// a struct, with no file between. lpstage_read.m is its user-facing form.
#pragma once

namespace mexread {

// As MATLAB calls a MEX function; the arrays are the host's real ones.
void gateway(int nlhs, void* plhs[], int nrhs, const void* prhs[]);

}  // namespace mexread
