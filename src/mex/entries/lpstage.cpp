// The MEX entry of lpstage.mex: s = lpstage(root), the module's own call.

#include <mex.h>
#include <sys/stat.h>

#include "host/host.h"

namespace {

// After a stopped reading whose root names a file, not a folder: a warning
// (on stderr, apart from the module's console) on how a file is staged.
void hint_for_a_file(int nrhs, const mxArray* prhs[], const mxArray* answer) {
    if (nrhs != 1 || !answer || mxGetScalar(answer) == 0 || !mxIsChar(prhs[0])) return;
    char* root = mxArrayToString(prhs[0]);
    if (!root) return;
    struct stat st {};
    const bool a_file = ::stat(root, &st) == 0 && !S_ISDIR(st.st_mode);
    mxFree(root);
    if (a_file)
        mexWarnMsgIdAndTxt("lpstage:hint",
                           "lpstage(root) reads root/tmp/in.mps; to stage an MPS file, call lp = "
                           "lpstage_read(file) (help lpstage_read tells more)");
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::mexFunction(nlhs, reinterpret_cast<host::mxArray**>(plhs), nrhs,
                      reinterpret_cast<const host::mxArray**>(prhs));
    hint_for_a_file(nrhs, prhs, nlhs >= 1 ? plhs[0] : nullptr);
}
