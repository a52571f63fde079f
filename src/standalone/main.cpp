// lpstage ROOT: stages ROOT/tmp/in.mps as ROOT/tmp/default.mat by calling the
// module's entry exactly as MATLAB does for s = lpstage(root).

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "standalone/host.h"

namespace {

const char usage[] =
    "usage: lpstage ROOT\n"
    "Reads the linear program ROOT/tmp/in.mps (fixed-column MPS), brings it into\n"
    "equality form and writes ROOT/tmp/default.mat with the variables NAME, BIG,\n"
    "A, b, c, lbounds, ubounds and ifree. ROOT is used as written, at most 100\n"
    "characters. Exit status: 0 written, 1 reading stopped, 2 wrong call.\n";

}  // namespace

int main(int argc, char** argv) {
    // A file size limit must fail the write (EFBIG, reported), not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Every argument goes to the module, so that its own checks answer.
    std::vector<host::mxArray*> inputs;
    for (int i = 1; i < argc; ++i) inputs.push_back(host::make_text(argv[i]));
    host::mxArray* outputs[1] = {nullptr};
    int code = 2;
    try {
        host::mexFunction(1, outputs, static_cast<int>(inputs.size()),
                         const_cast<const host::mxArray**>(inputs.data()));
        std::fputc('\n', stdout);
        code = host::scalar_value(outputs[0]) == 0 ? 0 : 1;
    } catch (const host::GatewayError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    for (host::mxArray* array : inputs) host::mxFreeMatrix(array);
    if (outputs[0]) host::mxFreeMatrix(outputs[0]);
    std::fflush(stdout);
    return code;
}
