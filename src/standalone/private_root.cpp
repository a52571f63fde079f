#include "standalone/private_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "lpstageg/atomic_file.h"

namespace standalone {

namespace {

constexpr std::size_t root_limit = 100;  // what the module takes as a root
const char root_pattern[] = "/lpstage-XXXXXX";

std::string failed(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// TMPDIR when a root made in it fits the module's limit, else /tmp.
std::string temporary_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir && std::strlen(tmpdir) + sizeof root_pattern - 1 <= root_limit) return tmpdir;
    return "/tmp";
}

// Copies from into a temporary file beside target, written through the
// descriptor that created it and renamed over target once complete, with the
// permissions a default.mat gets (target's own, or those of a new file).
bool copy_over(const std::string& from, const std::string& target, std::string& why) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = failed("cannot read " + from, errno);
        return false;
    }
    auto out = std::make_unique<host::AtomicFile>();
    bool ok = host::atomic_open(*out, target);
    std::vector<char> buffer(1 << 20);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            out->error = failed("cannot read " + from, errno);
            break;
        }
        host::atomic_write(*out, buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(in);
    if (!ok) {
        why = out->error;
        return false;
    }
    if (!out->error.empty()) {
        why = out->error;
        host::atomic_discard(*out);
        return false;
    }
    if (host::atomic_commit(*out)) return true;
    why = out->error;
    return false;
}

}  // namespace

std::string make_private_root(const std::string& mps, std::string& why) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(mps, error);
    if (error) {
        why = "cannot find " + mps + ": " + error.message();
        return {};
    }
    std::string root = temporary_folder() + root_pattern;
    if (!::mkdtemp(root.data())) {
        why = failed("cannot make a temporary folder " + root, errno);
        return {};
    }
    const std::string link = root + "/tmp/in.mps";
    if (::mkdir((root + "/tmp").c_str(), 0700) != 0 || ::symlink(target.c_str(), link.c_str()) != 0) {
        why = failed("cannot prepare " + link, errno);
        remove_private_root(root);
        return {};
    }
    return root;
}

bool move_result(const std::string& root, const std::string& target, std::string& why) {
    const std::string result = root + "/tmp/default.mat";
    // A MAT that is replaced keeps its permission bits, as default.mat does.
    struct stat earlier {};
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
        ::chmod(result.c_str(), earlier.st_mode & 0777) != 0) {
        why = failed("cannot write " + target, errno);
        return false;
    }
    if (std::rename(result.c_str(), target.c_str()) == 0) return true;
    if (errno == EXDEV) return copy_over(result, target, why);
    why = failed("cannot write " + target, errno);
    return false;
}

void remove_private_root(const std::string& root) {
    std::error_code ignored;  // nothing more to do about a folder that stays
    std::filesystem::remove_all(root, ignored);
}

}  // namespace standalone
