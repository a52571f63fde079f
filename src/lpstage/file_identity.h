// What identifies a file on its system: the reading keeps it for its input,
// and the writer checks that a result never replaces the file it was read
// from.
#pragma once

#include <cstdint>

namespace lpstage {

struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0, inode = 0;
};

}  // namespace lpstage
