// lpstage ROOT: stages ROOT/tmp/in.mps as ROOT/tmp/default.mat by calling the
// module's entry exactly as MATLAB does for s = lpstage(root).
// lpstage --mps FILE --out MAT: the extended reading of FILE (any path, fixed-
// or free-format MPS, no size ceiling), written to MAT.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    "                     [--bounds ignore|standard] [--threads N]\n"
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
    "the variables rownames, colnames, objname, objsense, objconstant, colkind,\n"
    "colorigin, colshift, intcols and sccols. --bounds standard applies the bound\n"
    "types MI, PL, BV, LI, UI and SC, which the default ignore ignores.\n"
    "--threads N reads with N threads (1: one); by default LPSTAGE_THREADS, else\n"
    "the cores it may run on for a large file. Every count gives the same bytes.\n"
    "MAT is replaced only by a complete file; after a stopped reading it\n"
    "stays as it was.\n"
    "Exit status: 0 written; 1 reading stopped (or FILE missing, a folder or a\n"
    "device); 2 wrong call; 3 read, but the result could not be written (its\n"
    "folder missing or refused, a full disk, a size limit).\n";

const char usage_line[] =
    "usage: lpstage --mps FILE --out MAT [--format auto|fixed|free] [--names] [--bounds ignore|standard] "
    "[--threads N]; "
    "see lpstage --help";

enum Exit { written = 0, stopped = 1, wrong_call = 2, not_written = 3 };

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
        // The module answers -1 both for a stopped reading and for a result
        // it could not write; only the latter leaves a MAT-file error behind
        // (the one call of this process is the only one that writes).
        code = host::scalar_value(outputs[0]) == 0 ? written : *host::matLastError() ? not_written : stopped;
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

// What is wrong with the call, then how it is made.
Exit wrong(const std::string& what) {
    complain(what, wrong_call);
    std::fprintf(stderr, "%s\n", usage_line);
    return wrong_call;
}

// The root form, and a word on stderr where the root was plainly meant as a
// file or an option.
Exit stage_root(const std::vector<const char*>& args) {
    const Exit code = call_module(args);
    if (code != stopped) return code;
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
    const char* bounds = nullptr;
    const char* threads = nullptr;
    bool names = false;
};

const char* value_word(const std::string& option) {
    return option == "--mps"      ? "FILE"
           : option == "--out"    ? "MAT"
           : option == "--format" ? "auto, fixed or free"
           : option == "--bounds" ? "ignore or standard"
                                  : "a count of threads";
}

// Options in any order, each once; otherwise what is wrong, naming the
// argument.
std::string parse(int argc, char** argv, FileCall& call) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--names") {
            if (call.names) return "--names is given twice";
            call.names = true;
            continue;
        }
        const char** slot = option == "--mps"       ? &call.mps
                            : option == "--out"     ? &call.mat
                            : option == "--format"  ? &call.format
                            : option == "--bounds"  ? &call.bounds
                            : option == "--threads" ? &call.threads
                                                    : nullptr;
        if (!slot)
            return option.size() > 0 && option[0] == '-' ? "unknown option \"" + option + "\""
                                                         : "unexpected argument \"" + option + "\"";
        if (*slot) return option + " is given twice";
        if (i + 1 >= argc) return option + " wants " + value_word(option) + " after it";
        if (!*argv[i + 1]) return option + " is given an empty " + value_word(option);
        *slot = argv[++i];
    }
    if (!call.mps) return "--mps FILE is missing";
    if (!call.mat) return "--out MAT is missing";
    return {};
}

bool format_of(const char* word, lpstage::Format& format) {
    const std::string w = word ? word : "auto";
    if (w == "auto") format = lpstage::Format::automatic;
    else if (w == "fixed") format = lpstage::Format::fixed;
    else if (w == "free") format = lpstage::Format::free;
    else return false;
    return true;
}

bool threads_of(const char* word, int& threads) {
    char* end = nullptr;
    const long count = std::strtol(word, &end, 10);
    if (*end != '\0' || count < 1 || count > 256) return false;
    threads = static_cast<int>(count);
    return true;
}

bool bounds_of(const char* word, lpstage::Bounds& bounds) {
    const std::string w = word ? word : "ignore";
    if (w == "ignore") bounds = lpstage::Bounds::ignore;
    else if (w == "standard") bounds = lpstage::Bounds::standard;
    else return false;
    return true;
}

// Why FILE is not read at all, or empty: a FIFO or a pipe stays readable
// (as free format, which reads it once); a device is no file to read.
std::string unreadable(const char* mps) {
    struct stat st {};
    if (::stat(mps, &st) != 0) return std::string("cannot read ") + mps + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::string("cannot read ") + mps + ": Is a directory";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return std::string("cannot read ") + mps + ": it is a device, not a file to read";
    if (S_ISSOCK(st.st_mode))
        return std::string("cannot read ") + mps + ": it is a socket, not a file to read";
    return {};
}

Exit stage_file(const FileCall& call, const lpstage::ReadOptions& options) {
    if (const std::string why = unreadable(call.mps); !why.empty()) return complain(why, stopped);
    // A result that could not be put anywhere is known before a long reading.
    if (std::string why; !host::atomic_target_ok(call.mat, why)) return complain(why, not_written);
    lpstage::Sink sink = lpstage::host_sink();
    standalone::ProgressLine progress;
    standalone::start_progress(sink, progress, ::isatty(STDERR_FILENO) ? stderr : nullptr);
    lpstage::LpModel lp;
    const bool read = lpstage::read_file(call.mps, options, lp, sink);
    standalone::end_progress(progress);
    const bool ok = read && lpstage::write_mat_releasing(lp, call.mat, call.names, sink);
    lpstage::release_tables(lp);  // where the writing did not release them
    lpstage::print(sink, ok ? "STATUS = 0" : "STATUS NONZERO");
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!read)
        return complain(std::string("the reading of ") + call.mps + " stopped; the messages above say why",
                        stopped);
    if (!ok)
        return complain(*host::matLastError() ? host::matLastError()
                                              : "cannot write " + std::string(call.mat) + ": out of memory",
                        not_written);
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
    if (argc == 1) {
        complain(
            "lpstage wants a folder ROOT (it stages ROOT/tmp/in.mps as ROOT/tmp/default.mat) or an MPS "
            "file: --mps FILE --out MAT",
            wrong_call);
        std::fputs("usage: lpstage ROOT\n       lpstage --mps FILE --out MAT; see lpstage --help\n", stderr);
        return wrong_call;
    }
    // One argument is the root form, which goes to the module as it stands
    // so that its own checks answer; two or more are the file form.
    if (argc == 2) return stage_root({argv[1]});
    FileCall call;
    lpstage::ReadOptions options;
    if (const std::string what = parse(argc, argv, call); !what.empty()) return wrong(what);
    if (!format_of(call.format, options.format))
        return wrong(std::string("--format \"") + call.format + "\" is none of auto, fixed, free");
    if (!bounds_of(call.bounds, options.bounds))
        return wrong(std::string("--bounds \"") + call.bounds + "\" is none of ignore, standard");
    if (call.threads && !threads_of(call.threads, options.threads))
        return wrong(std::string("--threads \"") + call.threads + "\" is no count of threads from 1 to 256");
    return stage_file(call, options);
}
