// lpstage ROOT: stages ROOT/tmp/in.mps as ROOT/tmp/default.mat by calling the
// module's entry exactly as MATLAB does for s = lpstage(root).
// lpstage --mps FILE --out MAT: the extended reading of FILE (any path, fixed-
// or free-format MPS, no size ceiling), written to MAT.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/root_call.h"
#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "result/atomic_file.h"
#include "result/store_writer.h"
#include "standalone/host.h"
#include "standalone/progress.h"

#ifndef LPSTAGE_VERSION
#define LPSTAGE_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: lpstage ROOT\n"
    "       lpstage --mps FILE --out MAT [--format auto|fixed|free] [--names]\n"
    "       lpstage --help | --version\n"
    "The first form reads the linear program ROOT/tmp/in.mps (fixed-column MPS,\n"
    "plain or compressed with gzip or bzip2, found by its first bytes), brings\n"
    "it into equality form and writes ROOT/tmp/default.mat with the\n"
    "variables NAME, BIG, A, b, c, lbounds, ubounds and ifree. ROOT is used as\n"
    "written, at most 100 characters.\n"
    "The second form reads FILE, of any path, and writes MAT: the same bytes as the\n"
    "first form for every file that form reads. It also reads free-format MPS\n"
    "(names up to 255 characters) and models of any size. --format auto (the\n"
    "default) reads fixed format and starts over as free format when a data line\n"
    "has text between the fixed fields; fixed or free force one. --names adds\n"
    "the variables rownames, colnames, objname, objsense, colkind, colorigin and\n"
    "intcols. MAT is replaced only by a complete file; after a stopped reading it\n"
    "stays as it was.\n"
    "Exit status: 0 written, 1 reading stopped (or FILE unreadable, or MAT not\n"
    "written), 2 wrong call.\n";

enum Exit { written = 0, stopped = 1, wrong_call = 2 };

void hint(const char* text) { std::fprintf(stderr, "%s\n", text); }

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
        if (args.empty()) hint("lpstage ROOT stages ROOT/tmp/in.mps; lpstage --help tells more");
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

Exit wrong() {
    return complain("lpstage --mps FILE --out MAT [--format auto|fixed|free] [--names]: see lpstage --help",
                    wrong_call);
}

// The root form, and a word on stderr where the root was plainly meant as a
// file or an option.
Exit stage_root(const std::vector<const char*>& args) {
    const Exit code = call_module(args);
    if (code != stopped || args.size() != 1) return code;
    struct stat st {};
    if (args[0][0] == '-')
        hint(
            "hint: ROOT is read as a folder prefix; the options are --mps, --out, --format, --names, --help "
            "and --version");
    else if (::stat(args[0], &st) == 0 && !S_ISDIR(st.st_mode))
        hint("hint: to stage an MPS file, call lpstage --mps FILE --out MAT (lpstage --help tells more)");
    return code;
}

struct FileCall {
    const char* mps = nullptr;
    const char* mat = nullptr;
    const char* format = nullptr;
    bool names = false;
};

// Options in any order, each once; false for anything else.
bool parse(int argc, char** argv, FileCall& call) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--names") {
            if (call.names) return false;
            call.names = true;
            continue;
        }
        const char** slot = option == "--mps"      ? &call.mps
                            : option == "--out"    ? &call.mat
                            : option == "--format" ? &call.format
                                                   : nullptr;
        if (!slot || *slot || i + 1 >= argc || !*argv[i + 1]) return false;
        *slot = argv[++i];
    }
    return call.mps && call.mat;
}

bool format_of(const char* word, lpstage::Format& format) {
    const std::string w = word ? word : "auto";
    if (w == "auto") format = lpstage::Format::automatic;
    else if (w == "fixed") format = lpstage::Format::fixed;
    else if (w == "free") format = lpstage::Format::free;
    else return false;
    return true;
}

Exit stage_file(const FileCall& call, const lpstage::ReadOptions& options) {
    struct stat st {};
    if (::stat(call.mps, &st) != 0)
        return complain(std::string("cannot read ") + call.mps + ": " + std::strerror(errno), stopped);
    if (S_ISDIR(st.st_mode))
        return complain(std::string("cannot read ") + call.mps + ": Is a directory", stopped);
    // A result that could not be put anywhere is known before a long reading.
    if (std::string why; !host::atomic_target_ok(call.mat, why)) return complain(why, stopped);
    lpstage::Sink sink = lpstage::host_sink();
    standalone::start_progress(sink);
    lpstage::LpModel lp;
    const bool read = lpstage::read_file(call.mps, options, lp, sink);
    standalone::end_progress();
    const bool ok = read && lpstage::write_mat(lp, call.mat, call.names, sink);
    lpstage::release_tables(lp);
    lpstage::print(sink, ok ? "STATUS = 0" : "STATUS NONZERO");
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!read)
        return complain(std::string("the reading of ") + call.mps + " stopped; the messages above say why",
                        stopped);
    if (!ok)
        return complain(*host::matLastError() ? host::matLastError()
                                              : "cannot write " + std::string(call.mat) + ": out of memory",
                        stopped);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit must fail the write (EFBIG, reported), not kill us;
    // a closed pipe on the console must not stop the job before its result.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lpstage %s\n", LPSTAGE_VERSION);
        return 0;
    }
    // Only a call that starts with an option of the file form is that form;
    // every other call goes to the module as it stands, so that its own
    // checks answer.
    const bool file_form =
        argc >= 3 && (std::strcmp(argv[1], "--mps") == 0 || std::strcmp(argv[1], "--out") == 0 ||
                      std::strcmp(argv[1], "--format") == 0 || std::strcmp(argv[1], "--names") == 0);
    if (!file_form) return stage_root(std::vector<const char*>(argv + 1, argv + argc));
    FileCall call;
    lpstage::ReadOptions options;
    if (!parse(argc, argv, call) || !format_of(call.format, options.format)) return wrong();
    return stage_file(call, options);
}
