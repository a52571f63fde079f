/*
 * Splits work into numbered parts and runs them on several threads, the caller's included. A
 * caller gets its thread count from reading_threads, and each part can work out its own item range
 * from its number alone, so the parts need no shared counter. run_parts hands the parts to a
 * running team or falls back to run_in_parts, which starts helpers and joins them before it
 * returns.
 */
#include "lpstage/parts.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "lpstage/model.h"

namespace lpstage {

namespace {

// Bounds the helpers array in run_in_parts; parts beyond it run on the caller's thread.
constexpr unsigned most_helpers = 64;
// The default count: more rarely pays, as the reading's own thread and the
// memory's bandwidth bound it.
constexpr int most_threads = 16;
constexpr std::size_t helper_stack = 256 << 10;

struct Part {
    void (*run)(void*, unsigned);
    void* context;
    unsigned k;
};

// Owns the heap-allocated job: copies it and frees it before the part runs.
void* run_part(void* job) {
    const Part part = *static_cast<const Part*>(job);
    delete static_cast<const Part*>(job);
    part.run(part.context, part.k);
    return nullptr;
}

}  // namespace

// Neighbouring parts compute their common cut alike, so the ranges meet without gap or overlap. In
// a small table a cut can reach `size`, which leaves later parts empty.
PartRange page_part_range(const void* table, std::size_t size, std::size_t item_bytes, unsigned parts,
                          unsigned k) {
    const auto base = reinterpret_cast<std::uintptr_t>(table);
    // Cut j: the first item that starts at or after the first huge page
    // start from part_range's cut on.
    const auto cut = [&](unsigned j) {
        if (j == 0) return std::size_t{0};
        if (j == parts) return size;
        // With base 200, 100 items of 20 bytes, two parts and a huge page of 1000 bytes, cut 1
        // starts at item 50, address 1200, moves up to 2000 and gives item 90.
        const std::uintptr_t at = base + part_range(size, parts, j).first * item_bytes;
        const std::uintptr_t page = (at + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
        return std::min(size, (page - base + item_bytes - 1) / item_bytes);
    };
    return {cut(k), cut(k + 1)};
}

void fault_in(char* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    // The start was rounded up and the end down, so a range without a whole page leaves nothing to
    // fault in.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)begin, (void)bytes;
#endif
}

int reading_threads(int asked, bool& explicit_count) {
    explicit_count = true;
    if (asked > 0) return std::min(asked, 256);
    if (const char* given = std::getenv("LPSTAGE_THREADS"); given && *given) {
        char* end = nullptr;
        const long count = std::strtol(given, &end, 10);
        // The whole string must be a number: "8x" or "0" falls through to the default. The minimum
        // is taken as long, before the cast could overflow an int.
        if (*end == '\0' && count >= 1) return static_cast<int>(std::min<long>(count, 256));
    }
    explicit_count = false;
    return std::clamp(allowed_cores(), 1, most_threads);
}

int allowed_cores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The affinity mask replaces the machine's count, which stays as the fallback if the call
    // fails.
    if (cpu_set_t allowed; ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
    return std::max(cores, 1);
}

void run_in_parts(unsigned count, void (*part)(void* context, unsigned k), void* context) {
    pthread_attr_t small;
    const bool attr = count > 1 && ::pthread_attr_init(&small) == 0;
    const bool sized = attr && ::pthread_attr_setstacksize(&small, helper_stack) == 0;
    pthread_t helpers[most_helpers];
    unsigned started = 0;
    for (unsigned k = 1; sized && k < count && started < most_helpers; ++k) {
        Part* job = new (std::nothrow) Part{part, context, k};
        if (!job || ::pthread_create(&helpers[started], &small, run_part, job) != 0) {
            // No thread took this job, so it is still ours to free.
            delete job;
            break;
        }
        ++started;
    }
    if (attr) ::pthread_attr_destroy(&small);
    // Part 0, then the parts no helper took.
    part(context, 0);
    // Helper i runs part i + 1. With count 100 and all 64 helpers started, they take 1 to 64 and
    // this loop 65 to 99.
    for (unsigned k = started + 1; k < count; ++k) part(context, k);
    for (unsigned k = 0; k < started; ++k) ::pthread_join(helpers[k], nullptr);
}

void run_parts(const PartTeam& team, unsigned count, void (*part)(void* context, unsigned k), void* context) {
    if (team.run && count > 1) team.run(team.team, count, part, context);
    else run_in_parts(count, part, context);
}

}  // namespace lpstage
