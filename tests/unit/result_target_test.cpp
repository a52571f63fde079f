// What may stand at the result's name: nothing, a regular file or a symbolic
// link (replaced itself). A device, FIFO, socket or folder there, or the input
// file itself under any name, is refused before anything is written, and left
// as it was.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "result/atomic_file.h"
#include "support.h"

using namespace testing_support;

namespace {
// What a test puts at the result's name after its last check, just before
// the file is put in place.
std::function<void(const std::string& target)> before_rename;
}  // namespace

extern "C" void lpstage_before_rename(const char* target) {
    if (before_rename) before_rename(target);
}

namespace {

const std::string good =
    mps(line(" N", "COST") + line(" G", "R1"), line("", "X", "R1", "1"), line("", "RHS", "R1", "2"));

struct stat status_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

std::size_t entries(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

bool make_socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return made;
}

TEST(ResultTarget, ADeviceFifoSocketOrFolderIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* kind;
        bool (*make)(const std::string& path);
        bool needs_root;
    } cases[] = {
        // The same device as /dev/null, in the test's own folder.
        {"a device",
         [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, true},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, false},
        {"a socket", make_socket, false},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, false},
    };
    for (const Case& c : cases) {
        if (c.needs_root && ::geteuid() != 0) {
            std::printf("skipped: %s (mknod needs root)\n", c.kind);
            continue;
        }
        TempRoot dir;
        dir.write_input(good);
        ASSERT_TRUE(c.make(dir.output())) << c.kind;
        const struct stat before = status_of(dir.output());
        const Call call = stage(dir.root);
        EXPECT_EQ(call.status, -1) << c.kind;
        EXPECT_TRUE(ends_with(call.trail, " reading done  lpstage : cannot replace " + dir.output() +
                                              ": it is " + c.kind + " STATUS NONZERO"))
            << call.trail;
        const struct stat after = status_of(dir.output());
        EXPECT_EQ(after.st_mode, before.st_mode) << c.kind;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.kind;
        EXPECT_EQ(after.st_rdev, before.st_rdev) << c.kind;
        EXPECT_EQ(entries(dir.root + "/tmp"), 2u) << c.kind << ": no temporary file left";
    }
}

TEST(ResultTarget, TheInputFileUnderAnotherNameIsNeverReplaced) {
    // default.mat the input itself: a hard link to in.mps, or the file that
    // in.mps links to.
    for (const bool through_link : {false, true}) {
        TempRoot dir;
        const std::string what =
            through_link ? "in.mps a link to default.mat" : "default.mat a hard link to in.mps";
        if (through_link) {
            std::ofstream(dir.output(), std::ios::binary) << good;
            std::filesystem::create_symlink(dir.output(), dir.input());
        } else {
            dir.write_input(good);
            std::filesystem::create_hard_link(dir.input(), dir.output());
        }
        const Call call = stage(dir.root);
        EXPECT_EQ(call.status, -1) << what;
        EXPECT_TRUE(ends_with(call.trail, " reading done  lpstage : cannot replace " + dir.output() +
                                              ": it is the input file STATUS NONZERO"))
            << what << ": " << call.trail;
        EXPECT_EQ(read_file(dir.output()), good) << what;
        EXPECT_EQ(entries(dir.root + "/tmp"), 2u) << what;
    }
}

TEST(ResultTarget, ALinkIsReplacedItselfAndWhatItLeadsToStaysAsItWas) {
    // default.mat a symbolic link to in.mps: the link gives way to a new
    // file, with a new file's mode (not that of the input it led to), and
    // the input behind it is untouched.
    TempRoot dir;
    dir.write_input(good);
    ::chmod(dir.input().c_str(), 0600);
    std::filesystem::create_symlink(dir.input(), dir.output());
    const mode_t saved = ::umask(022);
    const Call call = stage(dir.root);
    ::umask(saved);
    EXPECT_EQ(call.trail, success_trail);
    EXPECT_TRUE(S_ISREG(status_of(dir.output()).st_mode));
    EXPECT_EQ(status_of(dir.output()).st_mode & 0777, 0644u);
    EXPECT_EQ(read_mat(dir.output()).size(), 8u);
    EXPECT_EQ(read_file(dir.input()), good);
    EXPECT_EQ(status_of(dir.input()).st_mode & 0777, 0600u);
}

// What is put at the result's name after its last check: a regular file or
// a link gives way to the result; a FIFO, a folder, a device or the input
// itself is found there after the exchange and put back as it was.
TEST(ResultTarget, WhatIsPutThereAfterTheLastCheckIsJudgedAfterTheExchange) {
    struct Case {
        const char* what;
        std::function<void(const std::string& target, const std::string& input)> put;
        const char* refusal;  // null: replaced by the result
        bool needs_root;
    } cases[] = {
        {"a regular file", [](const std::string& t, const std::string&) { std::ofstream(t) << "late"; },
         nullptr, false},
        {"a link",
         [](const std::string& t, const std::string& in) { std::filesystem::create_symlink(in, t); }, nullptr,
         false},
        {"a FIFO", [](const std::string& t, const std::string&) { ::mkfifo(t.c_str(), 0600); },
         "it is a FIFO", false},
        {"a folder", [](const std::string& t, const std::string&) { ::mkdir(t.c_str(), 0700); },
         "it is a folder", false},
        {"a device",
         [](const std::string& t, const std::string&) { ::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
         "it is a device", true},
        {"the input", [](const std::string& t, const std::string& in) { ::link(in.c_str(), t.c_str()); },
         "it is the input file", false},
    };
    for (const Case& c : cases) {
        if (c.needs_root && ::geteuid() != 0) continue;
        TempRoot dir;
        dir.write_input(good);
        before_rename = [&](const std::string& target) {
            std::filesystem::remove(target);
            c.put(target, dir.input());
        };
        const Call call = stage(dir.root);
        before_rename = nullptr;
        const struct stat st = status_of(dir.output());
        if (!c.refusal) {
            EXPECT_EQ(call.trail, success_trail) << c.what;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
            EXPECT_EQ(read_mat(dir.output()).size(), 8u) << c.what;
        } else {
            EXPECT_EQ(call.status, -1) << c.what;
            EXPECT_TRUE(ends_with(call.trail, " reading done  lpstage : cannot replace " + dir.output() +
                                                  ": " + c.refusal + " STATUS NONZERO"))
                << c.what << ": " << call.trail;
            EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size > 0 && read_file(dir.output()) != good) << c.what;
            if (std::string(c.what) == "a FIFO") {
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            }
            if (std::string(c.what) == "a folder") {
                EXPECT_TRUE(S_ISDIR(st.st_mode));
            }
            if (std::string(c.what) == "a device") {
                EXPECT_TRUE(S_ISCHR(st.st_mode));
            }
        }
        EXPECT_EQ(read_file(dir.input()), good) << c.what;
        EXPECT_EQ(entries(dir.root + "/tmp"), 2u) << c.what << ": nothing left beside the result";
    }
}

TEST(ResultTarget, CheckedBeforeAReading) {
    TempRoot dir;
    const std::string folder = dir.root + "/tmp";
    std::ofstream(folder + "/file") << "x";
    std::filesystem::create_symlink(folder + "/file", folder + "/link");
    ::mkfifo((folder + "/fifo").c_str(), 0600);
    struct Case {
        std::string target;
        std::string why;  // empty: may take a result
    } cases[] = {
        {folder + "/new.mat", ""},
        {folder + "/file", ""},
        {folder + "/link", ""},
        {folder + "/fifo", "cannot replace " + folder + "/fifo: it is a FIFO"},
        {folder, "cannot replace " + folder + ": it is a folder"},
        {dir.root + "/none/x.mat",
         "cannot write " + dir.root + "/none/x.mat: no folder " + dir.root + "/none"},
        {folder + "/file/x.mat",
         "cannot write " + folder + "/file/x.mat: " + folder + "/file is not a folder"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(host::atomic_target_ok(c.target, why), c.why.empty()) << c.target;
        EXPECT_EQ(why, c.why) << c.target;
    }
    std::string why;
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_TRUE(host::atomic_target_ok("new.mat", why)) << why;
    EXPECT_FALSE(host::atomic_target_ok("fifo", why));
    std::filesystem::current_path(cwd);
}

}  // namespace
