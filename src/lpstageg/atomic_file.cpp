// The temporary file is created exclusively (O_EXCL never follows a link nor
// opens an existing file) and never opened again by name, so a name swapped in
// the folder meanwhile cannot redirect the writing. Before the rename the
// temporary name must still be the file written; if it is not, the target is
// left alone.

#include "lpstageg/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

// A test defines this to act between the creation of the temporary file and
// its first write; elsewhere it stays undefined and is never called.
extern "C" void lpstage_after_temp_created(const char* temp) __attribute__((weak));

namespace host {

namespace {

std::string reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

void fail(AtomicFile& file, std::string why) {
    if (file.error.empty()) file.error = std::move(why);
}

// Six characters for the temporary name. They need not be secret: a name
// taken already fails the exclusive create, and another one is tried.
std::string suffix(unsigned attempt) {
    static std::uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                      (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter << 20) ^ attempt;
    // splitmix64's finaliser spreads every input bit over the result.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out = ".";
    for (int i = 0; i < 6; ++i, x /= 62) out += letters[x % 62];
    return out;
}

// Every byte or the reason why not: a regular file may take part of a write
// and refuse the rest only on the next call (a full disk, a size limit).
int write_all(int fd, const unsigned char* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t done = ::write(fd, data, bytes);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return EIO;
        data += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return 0;
}

void flush(AtomicFile& file) {
    if (file.used == 0 || !file.error.empty()) return;
    if (const int err = write_all(file.fd, file.buffer, file.used))
        fail(file, reason("cannot write", file.target, err));
    file.used = 0;
}

// Whether the temporary name still leads to the file this process created.
bool still_ours(const AtomicFile& file) {
    struct stat st {};
    return ::lstat(file.temp.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == file.device &&
           static_cast<std::uint64_t>(st.st_ino) == file.inode;
}

void remove_temp(AtomicFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (still_ours(file)) ::unlink(file.temp.c_str());
}

}  // namespace

bool atomic_open(AtomicFile& file, const std::string& target) {
    file.target = target;
    struct stat earlier {};
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
        file.keep_mode = true;
        file.mode = earlier.st_mode & 0777;
    }
    // A new file gets what an ordinary create gives (0666 less the umask);
    // one that replaces an earlier file stays private until it has that
    // file's bits, which it gets before the rename.
    const mode_t create_mode = file.keep_mode ? 0600 : 0666;
    int err = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        file.temp = target + suffix(attempt);
        file.fd = ::open(file.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
        err = file.fd < 0 ? errno : 0;
    }
    if (err) {
        fail(file, reason("cannot create", target, err));
        file.temp.clear();
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        fail(file, reason("cannot create", target, errno));
        ::close(file.fd);
        ::unlink(file.temp.c_str());
        file.fd = -1;
        return false;
    }
    file.device = static_cast<std::uint64_t>(st.st_dev);
    file.inode = static_cast<std::uint64_t>(st.st_ino);
    if (lpstage_after_temp_created) lpstage_after_temp_created(file.temp.c_str());
    return true;
}

void atomic_write(AtomicFile& file, const void* data, std::size_t bytes) {
    if (!file.error.empty() || bytes == 0) return;
    const auto* from = static_cast<const unsigned char*>(data);
    file.written += bytes;
    if (file.used + bytes > sizeof file.buffer) flush(file);
    if (bytes < sizeof file.buffer) {
        std::memcpy(file.buffer + file.used, from, bytes);
        file.used += bytes;
    } else if (file.error.empty()) {
        // Large tables go to the file straight from where they are.
        if (const int err = write_all(file.fd, from, bytes))
            fail(file, reason("cannot write", file.target, err));
    }
}

bool atomic_commit(AtomicFile& file) {
    flush(file);
    if (file.error.empty()) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) fail(file, reason("cannot write", file.target, errno));
        else if (static_cast<std::uint64_t>(st.st_size) != file.written)
            fail(file, "cannot write " + file.target + ": the file system kept only part of it");
    }
    if (file.error.empty() && file.keep_mode && ::fchmod(file.fd, file.mode) != 0)
        fail(file, reason("cannot write", file.target, errno));
    if (file.error.empty()) {
        const int closed = ::close(file.fd);
        file.fd = -1;
        if (closed != 0) fail(file, reason("cannot write", file.target, errno));
    }
    if (file.error.empty() && !still_ours(file))
        fail(file, "cannot replace " + file.target + ": its temporary file " + file.temp +
                       " was replaced by another while it was written");
    else if (file.error.empty() && std::rename(file.temp.c_str(), file.target.c_str()) != 0)
        fail(file, reason("cannot replace", file.target, errno));
    if (file.error.empty()) return true;
    remove_temp(file);
    return false;
}

void atomic_discard(AtomicFile& file) { remove_temp(file); }

}  // namespace host
