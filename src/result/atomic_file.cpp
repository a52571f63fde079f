// The temporary file is created exclusively (O_EXCL never follows a link nor
// opens an existing file) and never opened again by name, so a name swapped in
// the folder meanwhile cannot redirect the writing. Before the rename the
// temporary name must still be the file written; if it is not, the target is
// left alone. The file is put in place by exchanging it with what stands at
// the target (renameat2 RENAME_EXCHANGE), so that what was there is seen
// after it can no longer change: a regular file or a link is then removed,
// anything else swapped back.

#include "result/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_EXCHANGE, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

// A test defines this to act between the creation of the temporary file and
// its first write; elsewhere it stays undefined and is never called.
extern "C" void lpstage_after_temp_created(const char* temp) __attribute__((weak));
// Likewise between the last check of the target and the file's putting in place.
extern "C" void lpstage_before_rename(const char* target) __attribute__((weak));

namespace host {

namespace {

std::string reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

void fail(AtomicFile& file, std::string why) {
    if (file.error.empty()) file.error = std::move(why);
}

// The temporary file's name: the target's, cut so that the suffix fits the
// folder's limit on a name (NAME_MAX, 255 on most file systems).
std::string temp_name(const std::string& target, const std::string& suffix) {
    const std::size_t slash = target.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = base == 0 ? "." : base == 1 ? "/" : target.substr(0, slash);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = (limit > 0 ? static_cast<std::size_t>(limit) : 255) - suffix.size();
    return target.substr(0, base + std::min(room, target.size() - base)) + suffix;
}

// Six characters for the temporary name. They need not be secret: a name
// taken already fails the exclusive create, and another one is tried.
std::string suffix(unsigned attempt) {
    static std::atomic<std::uint64_t> counter{0};  // writers on several threads each get their own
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

// The size of each write() of a large table. On Linux, buffered writes of
// a MiB or less run several times faster than one write() of the whole table
// (256 MB: about 70 ms against 0.2-0.9 s on ext4, measured), and faster than
// copies into the file mapped, even on eight threads.
constexpr std::size_t piece_bytes = std::size_t{1} << 20;

// A write of a large table at offset `at`, the file's end. Its blocks are
// allocated first, at once, which saves a third of the time of allocating
// them a piece at a time; where the file system cannot, the file is cut
// back to `at` and written all the same.
int write_large(int fd, std::uint64_t at, const unsigned char* data, std::size_t bytes) {
    if (::fallocate(fd, 0, static_cast<off_t>(at), static_cast<off_t>(bytes)) != 0 &&
        ::ftruncate(fd, static_cast<off_t>(at)) != 0)
        return errno;
    for (std::size_t done = 0; done < bytes; done += piece_bytes)
        if (const int err = write_all(fd, data + done, std::min(piece_bytes, bytes - done))) return err;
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

// Why what stands at a target's name may not be replaced; null for a
// regular file or a symbolic link, which may.
const char* refused_kind(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISDIR(mode)) return "it is a folder";
    return nullptr;
}

// Whether target names the input file of the reading itself, under this or
// another name; a link to it is replaced as a link and may be.
bool is_the_input(const AtomicFile& file) {
    struct stat st {};
    return file.source.known && ::lstat(file.target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_dev) == file.source.device &&
           static_cast<std::uint64_t>(st.st_ino) == file.source.inode;
}

// The process's umask, read without setting it: setting it, even to put it
// back, races with other threads of the host that create files.
mode_t current_umask() {
    unsigned mask = 0;
    bool found = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
    }
    if (found) return static_cast<mode_t>(mask);
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

}  // namespace

bool atomic_target_ok(const std::string& target, std::string& why) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        why = errno == ENOENT || errno == ENOTDIR ? "cannot write " + target + ": no folder " + folder
                                                  : reason("cannot write", target, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "cannot write " + target + ": " + folder + " is not a folder";
        return false;
    }
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        why = reason("cannot write", target, errno);
        return false;
    }
    if (const char* kind = refused_kind(st.st_mode)) {
        why = "cannot replace " + target + ": " + kind;
        return false;
    }
    return true;
}

namespace {

// Whether the target may not take the file; if so, file.error says why.
bool target_refused(AtomicFile& file) {
    std::string why;
    if (!atomic_target_ok(file.target, why)) fail(file, why);
    else if (is_the_input(file)) fail(file, "cannot replace " + file.target + ": it is the input file");
    else return false;
    return true;
}

// Whether the file stat describes may be replaced by a result: a regular
// file other than the input, or a link; otherwise file.error says why not.
bool may_give_way(AtomicFile& file, const struct stat& st) {
    if (const char* kind = refused_kind(st.st_mode))
        fail(file, "cannot replace " + file.target + ": " + kind);
    else if (S_ISREG(st.st_mode) && file.source.known &&
             static_cast<std::uint64_t>(st.st_dev) == file.source.device &&
             static_cast<std::uint64_t>(st.st_ino) == file.source.inode)
        fail(file, "cannot replace " + file.target + ": it is the input file");
    else return true;
    return false;
}

// Renames the temporary file over the target. Where the file system can
// exchange two names, what stood at the target is judged after the
// exchange, under the temporary name where nothing else replaces it by
// mistake: a regular file or a link is removed, anything else is put back
// (a device, FIFO, socket or folder put at the target since the last check
// is never replaced). Elsewhere a plain rename, after the checks made.
void put_in_place(AtomicFile& file) {
    const char* temp = file.temp.c_str();
    const char* target = file.target.c_str();
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return;
        if (errno == EEXIST) {
            if (::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) != 0) {
                if (errno == ENOENT) continue;  // the target went away meanwhile
                break;
            }
            struct stat st {};
            if (::lstat(temp, &st) != 0) return;  // what was there is gone already
            if (may_give_way(file, st)) {
                ::unlink(temp);
                return;
            }
            if (::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) != 0)
                file.error += std::string("; it is now at ") + temp + ": " + std::strerror(errno);
            return;
        }
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) break;  // no exchange here
        fail(file, reason("cannot replace", file.target, errno));
        return;
    }
    if (std::rename(temp, target) != 0) fail(file, reason("cannot replace", file.target, errno));
}

}  // namespace

bool atomic_open(AtomicFile& file, const std::string& target, const lpstage::FileIdentity& source) {
    file.target = target;
    file.source = source;
    if (target_refused(file)) return false;
    // A link at the target is replaced by a new file: what it leads to lends
    // it no mode.
    struct stat earlier {};
    if (::lstat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
        file.keep_mode = true;
        file.mode = earlier.st_mode & 0777;
    } else {
        file.mode = 0666 & ~current_umask();
    }
    // The file stays private while it is written; it gets its final bits
    // before the rename.
    int err = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        file.temp = temp_name(target, suffix(attempt));
        file.fd = ::open(file.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
        if (const int err = write_large(file.fd, file.written - bytes, from, bytes))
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
    // A file system that sets modes of its own may refuse the change: a new
    // file then has the mode it gives, as any file created there.
    if (file.error.empty() && ::fchmod(file.fd, file.mode) != 0 && file.keep_mode)
        fail(file, reason("cannot write", file.target, errno));
    if (file.error.empty()) {
        const int closed = ::close(file.fd);
        file.fd = -1;
        if (closed != 0) fail(file, reason("cannot write", file.target, errno));
    }
    if (file.error.empty() && !still_ours(file))
        fail(file, "cannot replace " + file.target + ": its temporary file " + file.temp +
                       " was replaced by another while it was written");
    // What stands at the target may have changed while the file was written.
    if (file.error.empty() && !target_refused(file)) {
        if (lpstage_before_rename) lpstage_before_rename(file.target.c_str());
        put_in_place(file);
    }
    if (file.error.empty()) return true;
    remove_temp(file);
    return false;
}

void atomic_discard(AtomicFile& file) { remove_temp(file); }

}  // namespace host
