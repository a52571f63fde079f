#include "lpstage/model.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace lpstage {

// Static storage: untouched pages cost no memory, and nothing is allocated
// while reading.
LpModel lp;

void use_huge_pages() {
    static bool advised = false;
    if (advised) return;
    advised = true;
    // Pages not yet touched come as huge pages where the system offers them
    // on request: fewer page faults and TLB misses for a large file. Only
    // asked once a file is large, so that a small one keeps a small RSS. A
    // refusal changes nothing but the speed.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(&lp) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(&lp) + sizeof lp) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace lpstage
