// lpstage ROOT: stages ROOT/tmp/in.mps as ROOT/tmp/default.mat by calling the
// module's entry exactly as MATLAB does for s = lpstage(root).
// lpstage --mps FILE --out MAT: the same call on a private root whose
// tmp/in.mps links to FILE; its default.mat is then moved to MAT.

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "standalone/host.h"
#include "standalone/private_root.h"

namespace {

const char usage[] =
    "usage: lpstage ROOT\n"
    "       lpstage --mps FILE --out MAT\n"
    "The first form reads the linear program ROOT/tmp/in.mps (fixed-column MPS,\n"
    "plain or compressed with gzip or bzip2, found by its first bytes), brings\n"
    "it into equality form and writes ROOT/tmp/default.mat with the\n"
    "variables NAME, BIG, A, b, c, lbounds, ubounds and ifree. ROOT is used as\n"
    "written, at most 100 characters.\n"
    "The second form reads FILE, of any path, and writes the same MAT-file as MAT.\n"
    "FILE is read where it is, through a link from a private root made in TMPDIR\n"
    "(or /tmp when TMPDIR is unset or too long) and removed afterwards. MAT is\n"
    "replaced only by a complete file; after a stopped reading it stays as it was.\n"
    "Exit status: 0 written, 1 reading stopped (or FILE unreadable, or MAT not\n"
    "written), 2 wrong call.\n";

enum Exit { written = 0, stopped = 1, wrong_call = 2 };

// The module's entry on these arguments, with its console on stdout.
Exit call_module(const std::vector<const char*>& args) {
    std::vector<host::mxArray*> inputs;
    for (const char* arg : args) inputs.push_back(host::make_text(arg));
    host::mxArray* outputs[1] = {nullptr};
    Exit code = wrong_call;
    try {
        host::mexFunction(1, outputs, static_cast<int>(inputs.size()),
                         const_cast<const host::mxArray**>(inputs.data()));
        std::fputc('\n', stdout);
        code = host::scalar_value(outputs[0]) == 0 ? written : stopped;
    } catch (const host::GatewayError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    for (host::mxArray* array : inputs) host::mxFreeMatrix(array);
    if (outputs[0]) host::mxFreeMatrix(outputs[0]);
    std::fflush(stdout);
    return code;
}

Exit complain(const std::string& what, Exit code) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", what.c_str());
    return code;
}

bool is_option(const char* arg) { return std::strcmp(arg, "--mps") == 0 || std::strcmp(arg, "--out") == 0; }

Exit stage_file(const char* mps, const char* mat) {
    struct stat st {};
    if (::stat(mps, &st) != 0) return complain(std::string("cannot read ") + mps + ": " + std::strerror(errno), stopped);
    if (S_ISDIR(st.st_mode)) return complain(std::string("cannot read ") + mps + ": Is a directory", stopped);
    // A result that could not be put anywhere is known before a long reading.
    const std::filesystem::path folder = std::filesystem::path(mat).parent_path();
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return complain(std::string("cannot write ") + mat + ": no folder " + folder.string(), stopped);
    std::string why;
    const std::string root = standalone::make_private_root(mps, why);
    if (root.empty()) return complain(why, stopped);
    Exit code = call_module({root.c_str()});
    if (code == stopped)
        complain(std::string("the reading of ") + mps + " stopped; the messages above name it " + root + "/tmp/in.mps",
                 stopped);
    if (code == written && !standalone::move_result(root, mat, why)) code = complain(why, stopped);
    standalone::remove_private_root(root);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit must fail the write (EFBIG, reported), not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    // A console nobody reads any more must not stop the job: the result is written.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Only a call that starts with an option is the file form; every other
    // call goes to the module as it stands, so that its own checks answer.
    if (argc >= 3 && is_option(argv[1])) {
        const char* mps = nullptr;
        const char* mat = nullptr;
        for (int i = 1; i + 1 < argc; i += 2) {
            const char** slot = std::strcmp(argv[i], "--mps") == 0   ? &mps
                                : std::strcmp(argv[i], "--out") == 0 ? &mat
                                                                     : nullptr;
            if (!slot || *slot) return complain("lpstage --mps FILE --out MAT: see lpstage --help", wrong_call);
            *slot = argv[i + 1];
        }
        if (argc != 5 || !mps || !mat || !*mps || !*mat)
            return complain("lpstage --mps FILE --out MAT: see lpstage --help", wrong_call);
        return stage_file(mps, mat);
    }
    return call_module(std::vector<const char*>(argv + 1, argv + argc));
}
