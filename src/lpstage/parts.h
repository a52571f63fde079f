// Work cut into parts, run on the reading's workers where it has them, else
// on short-lived helper threads beside the caller's: a large table's fill, a
// large hash's build, a pass over every entry, once each in a reading, where
// the kernel's zeroing of fresh pages and the memory's waits then go on on
// several cores at once.
#pragma once

#include <cstddef>

namespace lpstage {

// Part k of `size` items cut into `parts` parts: items [first, last); the
// last part takes what the division leaves.
struct PartRange {
    std::size_t first, last;
};
inline PartRange part_range(std::size_t size, unsigned parts, unsigned k) {
    return {size / parts * k, k + 1 == parts ? size : size / parts * (k + 1)};
}

// Part k of the `size` items of `item_bytes` each from `table` on, cut as
// part_range cuts them but each inner cut moved up to where a huge page of
// the table's memory starts: no two parts write into one huge page. Where
// threads first touch one huge page at once, the kernel allocates and zeroes
// a huge page for each of them and keeps only one.
PartRange page_part_range(const void* table, std::size_t size, std::size_t item_bytes, unsigned parts,
                          unsigned k);

// Faults in, writable, the pages that lie wholly in [begin, begin+bytes),
// so that the kernel zeroes them on this thread now rather than on the one
// that writes them later. Their contents do not change; where the kernel
// cannot, nothing happens.
void fault_in(char* begin, std::size_t bytes);

// The threads a reading may use, its own included: `asked` where above 0
// (ReadOptions::threads), else LPSTAGE_THREADS where set (1 is the serial
// reading), else the cores this process may run on, at most 16; at most
// 256 in any case. `explicit_count`: asked or LPSTAGE_THREADS gave it.
int reading_threads(int asked, bool& explicit_count);

// The cores this process may run on (taskset, a container's cpuset), not
// all the machine has.
int allowed_cores();

// Runs part(context, k) for k = 0..count-1 and returns when all are done.
// Parts 1.. go to helpers on small stacks (the C library keeps the stacks of
// ended threads for later ones, and 8 MiB each would stay taken from the
// address space the rest of the reading may need); part 0, and any part no
// helper could be started for, run on the caller's thread.
void run_in_parts(unsigned count, void (*part)(void* context, unsigned k), void* context);

// Threads that are running already and take parts of work: starting a
// thread costs tens of microseconds, and mapping its stack holds up the
// other threads' page faults meanwhile.
struct PartTeam {
    // Runs part(context, k) for k = 0..count-1 on `team`'s threads and the
    // caller's, in any order and on any of them, and returns when all are
    // done.
    void (*run)(void* team, unsigned count, void (*part)(void* context, unsigned k), void* context) = nullptr;
    void* team = nullptr;
};

// Runs the parts on the team where there is one, else as run_in_parts.
void run_parts(const PartTeam& team, unsigned count, void (*part)(void* context, unsigned k), void* context);

}  // namespace lpstage
