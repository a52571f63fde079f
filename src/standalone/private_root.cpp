#include "standalone/private_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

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

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies from into a new temporary file beside target, with the permissions
// of a new file, and renames it over target once every byte is there.
bool copy_over(const std::string& from, const std::string& target, std::string& why) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = failed("cannot read " + from, errno);
        return false;
    }
    std::string temp = target + ".XXXXXX";
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        why = failed("cannot write " + target, errno);
        ::close(in);
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(out, 0666 & ~mask);
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        ok = n > 0 && write_all(out, buffer.data(), static_cast<std::size_t>(n));
    }
    if (!ok) why = failed("cannot write " + target, errno ? errno : EIO);
    ::close(in);
    if (::close(out) != 0 && ok) {
        why = failed("cannot write " + target, errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        why = failed("cannot replace " + target, errno);
        ok = false;
    }
    if (!ok) std::remove(temp.c_str());
    return ok;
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
