// A file that appears under its name only when complete: built under a fresh
// temporary name beside the target, written only through the descriptor that
// created it, and renamed over the target at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lpstage/file_identity.h"

namespace host {

struct AtomicFile {
    std::string target;
    std::string temp;
    int fd = -1;
    bool keep_mode = false;               // the target existed: its permission bits carry over
    unsigned mode = 0;                    // the final bits: those, or a new file's (0666 less the umask)
    std::uint64_t device = 0, inode = 0;  // what temp names while it is ours
    std::uint64_t written = 0;            // bytes the file holds, buffered ones included
    lpstage::FileIdentity source;         // the file the result was read from, never replaced
    std::string error;                    // the first failure; empty while there is none
    std::size_t used = 0;                 // bytes waiting in buffer
    unsigned char buffer[1 << 16];
};

// Whether a result may be put at target: its folder is there and is a
// folder, and the name is free, a regular file or a symbolic link (a link is
// replaced itself, never what it leads to). A device, FIFO, socket or folder
// there is refused. Otherwise false, with the reason in why.
bool atomic_target_ok(const std::string& target, std::string& why);

// Checks target as atomic_target_ok does, and that it is not the file the
// result was read from (source), then creates the temporary file, private
// (0600) until it gets its final mode; false (with file.error set) when the
// target is refused or the file cannot be made.
bool atomic_open(AtomicFile& file, const std::string& target, const lpstage::FileIdentity& source);
// Appends bytes; a failure is kept in file.error and later writes do nothing.
void atomic_write(AtomicFile& file, const void* data, std::size_t bytes);
// Checks and closes the file and renames it over the target, checked again
// as atomic_open checks it; on any failure the temporary file is removed and
// false comes back.
bool atomic_commit(AtomicFile& file);
// Closes and removes the temporary file; the target stays as it was.
void atomic_discard(AtomicFile& file);

}  // namespace host
