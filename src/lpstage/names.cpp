#include "lpstage/names.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <random>

#include "lpstage/console.h"
#include "lpstage/long_names.h"
#include "lpstage/parts.h"

namespace lpstage {

namespace {

// The order of names: their keys' as integers, unless the reading has names
// longer than a key holds.
struct KeyLess {
    bool operator()(Name a, Name b) const { return a < b; }
};
struct TextLess {
    const LongNames& pool;
    bool operator()(Name a, Name b) const { return name_less(pool, a, b); }
};

bool long_names_in_use(const NameIndexes& indexes) {
    return indexes.long_names && indexes.long_names->in_use;
}

// Stable merge sort of slots a[0..len) by their names, merging through
// buffer (room for len slots). The counters are 64-bit: a width of 2^30
// doubles past int32 for a table of more than 2^30 names.
template <class Less>
void stable_sort_slots(std::int32_t* a, std::int64_t len, std::int32_t* buffer, const Name* names,
                       Less less) {
    for (std::int64_t width = 1; width < len; width *= 2) {
        for (std::int64_t left = 0; left < len - width; left += 2 * width) {
            const std::int64_t mid = left + width;
            const std::int64_t right = std::min(left + 2 * width, len);
            std::int64_t i = left, j = mid, out = 0;
            while (i < mid && j < right) buffer[out++] = less(names[a[j]], names[a[i]]) ? a[j++] : a[i++];
            while (i < mid) buffer[out++] = a[i++];
            std::copy(buffer, buffer + out, a + left);
        }
    }
}

// The diminishing-gap exchange sort: for each gap, passes of compare and
// exchange of slots i and i+gap repeat until one exchanges nothing. Exchanging
// only strictly greater names, those passes bubble-sort every chain i, i+gap,
// i+2*gap, ... stably, so each gap is done by a stable sort of each chain.
template <class Less>
void diminishing_gap_sort(NameIndexes& indexes, std::int64_t k, const Name* names, std::int32_t* index,
                          Less less) {
    std::int32_t* chain = indexes.chain.data();
    std::int32_t* buffer = indexes.merge_buffer.data();
    for (std::int64_t gap = k / 2; gap > 0; gap /= 2) {
        for (std::int64_t first = 1; first <= gap; ++first) {
            std::int64_t len = 0;
            for (std::int64_t i = first; i <= k; i += gap) chain[len++] = index[i];
            stable_sort_slots(chain, len, buffer, names, less);
            len = 0;
            for (std::int64_t i = first; i <= k; i += gap) index[i] = chain[len++];
        }
    }
}

// Binary search through index[lo..hi] of the ascending order. The middle is
// (lo+hi)/2, taken without forming lo+hi, which passes int32 past 2^30.
template <class Less>
std::int32_t binary_search(Name key, const Name* names, const std::int32_t* index, std::int64_t lo,
                           std::int64_t hi, Less less) {
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const Name name = names[index[mid]];
        if (less(key, name)) {
            hi = std::min(hi - 1, mid);
        } else if (key == name) {
            return index[mid];
        } else {
            lo = std::max(lo + 1, mid);
        }
    }
    if (hi < lo) return 0;
    return names[index[lo]] == key ? index[lo] : 0;
}

std::uint64_t draw_seed() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = std::uint64_t{device()} << 32 | device();
    } catch (const std::exception&) {
        // No entropy source: the clock and the address space's layout.
    }
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed ^ mix(now, reinterpret_cast<std::uintptr_t>(&seed));
}

// A hash whose names a seed does not place within the probe limit is built
// again with another seed, a few times; then the index is searched by binary
// search. With at most half the slots in use a random seed places a name as
// far as the default limit once in far more builds than there will ever be.
constexpr int builds_tried = 3;

constexpr NameSlot empty_slot{blank_name, 0, 0};

enum class Insert { added, present, too_far };

Insert insert(NameHash& hash, Name key, std::int32_t slot, std::int64_t limit) {
    std::uint64_t at = mix(key, hash.seed) >> hash.shift;
    for (std::int64_t probe = 0; probe <= limit; ++probe, at = (at + 1) & hash.mask) {
        NameSlot& s = hash.slots[at];
        if (s.slot == 0) {
            s = {key, slot, 0};
            hash.longest = std::max(hash.longest, probe);
            return Insert::added;
        }
        if (s.key == key) return Insert::present;
    }
    return Insert::too_far;
}

// From this size on the empty slots are written on several threads, where
// the reading has them: writing them is mostly the kernel's zeroing of the
// fresh pages they lie on.
constexpr std::size_t shared_fill_bytes = std::size_t{16} << 20;

struct Fill {
    NameSlot* slots;
    std::size_t size;
    unsigned parts;
};

void fill_part(void* context, unsigned part) {
    const Fill& fill = *static_cast<const Fill*>(context);
    const PartRange range = page_part_range(fill.slots, fill.size, sizeof(NameSlot), fill.parts, part);
    std::fill(fill.slots + range.first, fill.slots + range.last, empty_slot);
}

void empty_slots(const NameIndexes& indexes, NameHash& hash) {
    const std::size_t size = hash.slots.size();
    const unsigned parts =
        size * sizeof(NameSlot) >= shared_fill_bytes ? std::max(indexes.build_threads, 1u) : 1;
    Fill fill{hash.slots.data(), size, parts};
    if (parts == 1) fill_part(&fill, 0);
    else run_parts(indexes.team, parts, fill_part, &fill);
}

// The identity index, index[i] = i for i = 1..k, written in parts on the
// reading's threads where the hash is built on them: the index's pages are
// fresh, and the kernel's zeroing of them is most of the writing.
struct Numbering {
    std::int32_t* index;
    std::int64_t k;
    unsigned parts;
};

void number_part(void* context, unsigned part) {
    const Numbering& numbering = *static_cast<const Numbering*>(context);
    std::int32_t* const first = numbering.index + 1;
    const PartRange range = page_part_range(first, static_cast<std::size_t>(numbering.k),
                                            sizeof(std::int32_t), numbering.parts, part);
    for (std::size_t i = range.first; i < range.last; ++i) first[i] = static_cast<std::int32_t>(i + 1);
}

void number_index(const NameIndexes& indexes, std::int32_t* index, std::int64_t k, unsigned parts) {
    Numbering numbering{index, k, parts};
    if (parts == 1) number_part(&numbering, 0);
    else run_parts(indexes.team, parts, number_part, &numbering);
}

// Ready for a build: every slot empty, a new seed.
void empty_hash(const NameIndexes& indexes, NameHash& hash) {
    empty_slots(indexes, hash);
    hash.seed = draw_seed();
    hash.longest = -1;
}

constexpr std::int64_t insert_ahead = 16;

// One build of the hash of distinct names on one thread.
Insert build_distinct(NameHash& hash, std::int64_t k, const Name* names, std::int64_t limit) {
    Insert outcome = Insert::added;
    bool blank_met = false;
    for (std::int64_t i = 1; i <= k && outcome == Insert::added; ++i) {
        // The bucket of a name a few on is asked for ahead: a large
        // hash lies outside the caches, and the waits then overlap.
        if (i + insert_ahead <= k)
            __builtin_prefetch(hash.slots.data() + (mix(names[i + insert_ahead], hash.seed) >> hash.shift), 1);
        if (names[i] != blank_name) {
            outcome = insert(hash, names[i], static_cast<std::int32_t>(i), limit);
        } else {
            if (blank_met) outcome = Insert::present;
            blank_met = true;
        }
    }
    return outcome;
}

// From this many slots on (16 MiB, more than 262,144 names), a hash of
// distinct names is built on the reading's threads, where it has them: below
// it, starting the threads costs what they save (at 80,000 names one thread
// takes about 1.5 ms, fifteen 3 ms).
constexpr std::size_t shared_build_slots = std::size_t{1} << 20;

// What one part of a shared build found.
struct BuildPart {
    Insert outcome = Insert::added;    // present: a name met twice in the part's region
    std::int64_t longest = -1;         // the longest probe of the part's names
    std::int64_t blanks = 0;           // blank names among the part's range of names
    bool no_memory = false;            // put_off could not grow
    std::vector<std::int32_t> put_off;  // names whose probe would leave the region
};

// A build of the hash on several threads: part p owns the slots of region p,
// empties them, and inserts, in the names' order, each name whose bucket
// lies there. A name whose probe would run past the region's end is put
// off, and those are inserted afterwards on the caller's thread by the
// common probe. Every name then lies after its bucket with no empty slot
// between, as in a build on one thread; only where colliding names lie may
// differ, which no search's answer depends on. So that each part reads only
// its own region's names, the names are first sorted by region, each
// region's kept in the names' order: the parts count them by region over a
// range of the names each, then put each one's slot in its region's place.
struct SharedBuild {
    NameHash* hash;
    const Name* names;
    std::int64_t k;
    std::int64_t limit;
    unsigned parts;
    std::uint64_t region_slots;  // the slots of a region, the last one's excepted
    BuildPart* part;             // parts of them
    // By part p and region q, at p * parts + q: the names of p's range with
    // their buckets in q; then where the first of them goes in `order`.
    std::int64_t* counts;
    std::int64_t* region_start;  // parts + 1 of them: where each region's names start in `order`
    std::int32_t* order;         // the names' slots, region by region
};

std::uint64_t bucket_of(const SharedBuild& build, Name key) {
    return mix(key, build.hash->seed) >> build.hash->shift;
}

unsigned region_of(const SharedBuild& build, std::uint64_t bucket) {
    return static_cast<unsigned>(std::min<std::uint64_t>(bucket / build.region_slots, build.parts - 1));
}

// Part p's range of the names, 1-based: [first, last).
PartRange names_of_part(const SharedBuild& build, unsigned p) {
    const PartRange range = part_range(static_cast<std::size_t>(build.k), build.parts, p);
    return {range.first + 1, range.last + 1};
}

// One pass over part p's range of the names: counts them by region, or,
// once the counts say where each part's names of a region go, puts each
// name's slot there.
void sort_by_region(const SharedBuild& build, unsigned p, bool place) {
    std::int64_t* at = build.counts + std::size_t{p} * build.parts;
    const PartRange range = names_of_part(build, p);
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Name key = build.names[i];
        if (key == blank_name) {
            if (!place) ++build.part[p].blanks;
            continue;
        }
        std::int64_t& next = at[region_of(build, bucket_of(build, key))];
        if (place) build.order[next] = static_cast<std::int32_t>(i);
        ++next;
    }
}

// Empties part p's pages of the slots, for the insert pass, then counts
// its names by region.
void count_part(void* context, unsigned p) {
    const SharedBuild& build = *static_cast<const SharedBuild*>(context);
    NameSlot* slots = build.hash->slots.data();
    const std::size_t size = build.hash->slots.size();
    const PartRange pages = page_part_range(slots, size, sizeof(NameSlot), build.parts, p);
    std::fill(slots + pages.first, slots + pages.last, empty_slot);
    sort_by_region(build, p, false);
}
void place_part(void* context, unsigned p) {
    sort_by_region(*static_cast<const SharedBuild*>(context), p, true);
}

void insert_part(void* context, unsigned p) {
    const SharedBuild& build = *static_cast<const SharedBuild*>(context);
    NameHash& hash = *build.hash;
    BuildPart& part = build.part[p];
    NameSlot* slots = hash.slots.data();
    const PartRange region = part_range(hash.slots.size(), build.parts, p);
    // The names are taken in blocks: the buckets of a block's names are
    // asked for before the first of them is inserted.
    constexpr std::int64_t block = 32;
    std::uint64_t bucket[block];
    const std::int64_t end = build.region_start[p + 1];
    for (std::int64_t first = build.region_start[p]; first < end && part.outcome == Insert::added;
         first += block) {
        const std::int64_t count = std::min(block, end - first);
        for (std::int64_t c = 0; c < count; ++c) {
            bucket[c] = bucket_of(build, build.names[build.order[first + c]]);
            __builtin_prefetch(slots + bucket[c], 1);
        }
        for (std::int64_t c = 0; c < count && part.outcome == Insert::added; ++c) {
            const std::int32_t slot = build.order[first + c];
            const Name key = build.names[slot];
            std::uint64_t at = bucket[c];
            std::int64_t probe = 0;
            for (; probe <= build.limit && at < region.last; ++probe, ++at) {
                NameSlot& s = slots[at];
                if (s.slot == 0) {
                    s = {key, slot, 0};
                    part.longest = std::max(part.longest, probe);
                    break;
                }
                if (s.key == key) {
                    part.outcome = Insert::present;
                    break;
                }
            }
            if (part.outcome != Insert::added || (probe <= build.limit && at < region.last)) continue;
            if (probe > build.limit) {
                part.outcome = Insert::too_far;
            } else {
                try {
                    part.put_off.push_back(slot);
                } catch (const std::bad_alloc&) {
                    part.no_memory = true;
                    part.outcome = Insert::too_far;  // ends the part; the build is redone on one thread
                }
            }
        }
    }
}

unsigned build_parts(const NameIndexes& indexes, const NameHash& hash) {
    return hash.slots.size() >= shared_build_slots ? std::max(indexes.build_threads, 1u) : 1;
}

// One build on `parts` threads; false when it could not be made that way
// (no memory for its lists), the slots then as they are.
bool build_shared(const PartTeam& team, NameHash& hash, std::int64_t k, const Name* names, std::int64_t limit,
                  unsigned parts, Insert& outcome) {
    std::vector<BuildPart> part;
    std::vector<std::int64_t> counts, region_start;
    std::unique_ptr<std::int32_t[]> order;
    try {
        part.resize(parts);
        counts.assign(std::size_t{parts} * parts, 0);
        region_start.resize(std::size_t{parts} + 1);
        order.reset(new std::int32_t[static_cast<std::size_t>(k)]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SharedBuild build{&hash,       names,         k,
                      limit,       parts,         hash.slots.size() / parts,
                      part.data(), counts.data(), region_start.data(),
                      order.get()};
    run_parts(team, parts, count_part, &build);
    // Region by region, and in each the parts' names in the parts' order:
    // the names' order.
    std::int64_t placed = 0;
    for (unsigned q = 0; q < parts; ++q) {
        region_start[q] = placed;
        for (unsigned p = 0; p < parts; ++p) {
            const std::int64_t count = counts[std::size_t{p} * parts + q];
            counts[std::size_t{p} * parts + q] = placed;
            placed += count;
        }
    }
    region_start[parts] = placed;
    run_parts(team, parts, place_part, &build);
    run_parts(team, parts, insert_part, &build);
    outcome = Insert::added;
    std::int64_t blanks = 0;
    for (const BuildPart& done : part) {
        if (done.no_memory) return false;
        blanks += done.blanks;
        if (done.outcome == Insert::present) outcome = Insert::present;
        else if (done.outcome == Insert::too_far && outcome == Insert::added) outcome = Insert::too_far;
        hash.longest = std::max(hash.longest, done.longest);
    }
    if (blanks > 1) outcome = Insert::present;
    for (const BuildPart& done : part)
        for (std::size_t c = 0; c < done.put_off.size() && outcome == Insert::added; ++c)
            outcome = insert(hash, names[done.put_off[c]], done.put_off[c], limit);
    return true;
}

// The hash of an unsorted index over distinct names: each name for its own
// slot. Answers present at the first repeated name (a blank one included),
// or, on several threads, at any.
Insert hash_distinct(const NameIndexes& indexes, NameHash& hash, std::int64_t k, const Name* names,
                     std::int64_t limit) {
    const unsigned parts = build_parts(indexes, hash);
    Insert outcome = Insert::too_far;
    for (int build = 0; build < builds_tried && outcome == Insert::too_far; ++build) {
        if (parts > 1) {
            hash.seed = draw_seed();
            hash.longest = -1;
            if (build_shared(indexes.team, hash, k, names, limit, parts, outcome)) continue;
        }
        empty_hash(indexes, hash);
        outcome = build_distinct(hash, k, names, limit);
    }
    return outcome;
}

// The hash of a sorted index: each name once, for the slot the binary search
// reaches, worked out here for a repeated name. Blank names stay out.
template <class Less>
bool hash_sorted(const NameIndexes& indexes, NameHash& hash, std::int64_t k, const Name* names,
                 const std::int32_t* index, std::int64_t limit, Less less) {
    for (int build = 0; build < builds_tried; ++build) {
        empty_hash(indexes, hash);
        bool placed = true;
        for (std::int64_t i = 1; i <= k && placed; ++i) {
            const Name key = names[index[i]];
            if (key == blank_name || (i > 1 && names[index[i - 1]] == key)) continue;
            const bool repeated = i < k && names[index[i + 1]] == key;
            const std::int32_t slot = repeated ? binary_search(key, names, index, 1, k, less) : index[i];
            placed = insert(hash, key, slot, limit) == Insert::added;
        }
        if (placed) return true;
    }
    return false;
}

// Puts an index SORT left unsorted in ascending order, so that a binary
// search through it answers. The names are distinct: any sort finds the one
// ascending order, and this one needs no memory.
void sort_unsorted(const NameIndexes& indexes, NameHash& hash) {
    if (hash.sorted || !hash.index) return;
    const Name* names = hash.names;
    if (long_names_in_use(indexes))
        std::sort(hash.index + 1, hash.index + hash.k + 1, [names, &indexes](std::int32_t a, std::int32_t b) {
            return name_less(*indexes.long_names, names[a], names[b]);
        });
    else
        std::sort(hash.index + 1, hash.index + hash.k + 1,
                  [names](std::int32_t a, std::int32_t b) { return names[a] < names[b]; });
    hash.sorted = true;
}

// The hash an index gets: the one it had, else the oldest, whose own index
// is sorted first since it is searched by binary search from now on.
NameHash& hash_to_build(NameIndexes& indexes, const std::int32_t* index) {
    NameHash* hash = &indexes.hashes[0];
    for (NameHash& h : indexes.hashes) {
        if (h.index == index) return h;
        if (h.built < hash->built) hash = &h;
    }
    sort_unsorted(indexes, *hash);
    return *hash;
}

void leave_unused(NameHash& hash) {
    hash.names = nullptr;
    hash.index = nullptr;
    hash.k = -1;
    hash.sorted = true;
}

// A search of part of an index left unsorted: the slot the binary search
// through positions lo..hi of the ascending order finds, that is the name's
// slot when its rank lies in lo..hi. No reading searches part of an index;
// this costs a pass over the names.
template <class Less>
std::int32_t search_part_by(const NameHash& hash, Name key, std::int64_t lo, std::int64_t hi, Less less) {
    const std::int32_t slot = probe(hash, key);
    if (slot == 0) return 0;
    std::int64_t rank = 1;
    for (std::int64_t i = 1; i <= hash.k; ++i) rank += less(hash.names[i], key);
    return lo <= rank && rank <= hi ? slot : 0;
}

[[gnu::noinline]] std::int32_t search_part(const NameIndexes& indexes, const NameHash& hash, Name key,
                                           std::int64_t lo, std::int64_t hi) {
    return long_names_in_use(indexes) ? search_part_by(hash, key, lo, hi, TextLess{*indexes.long_names})
                                      : search_part_by(hash, key, lo, hi, KeyLess{});
}

// A search without a hash: the binary search through the ascending order.
[[gnu::noinline]] std::int32_t search_sorted(const NameIndexes& indexes, Name key, const Name* names,
                                             const std::int32_t* index, std::int64_t lo, std::int64_t hi) {
    return long_names_in_use(indexes)
               ? binary_search(key, names, index, lo, hi, TextLess{*indexes.long_names})
               : binary_search(key, names, index, lo, hi, KeyLess{});
}

bool out_of_memory(NameHash& hash) {
    leave_unused(hash);
    return false;
}

template <class Less>
bool sort_names(NameIndexes& indexes, std::int64_t k, const Name* names, std::int32_t* index, Less less,
                std::int32_t& count) {
    count = 0;
    NameHash& hash = hash_to_build(indexes, index);
    leave_unused(hash);
    const auto size = std::bit_ceil(std::max<std::uint64_t>(2, 2 * static_cast<std::uint64_t>(k)));
    try {
        hash.slots.clear();
        hash.slots.resize(size);  // filled by the build
    } catch (const std::bad_alloc&) {
        return out_of_memory(hash);
    }
    hash.names = names;
    hash.index = index;
    hash.k = k;
    hash.built = ++indexes.builds;
    hash.shift = 64 - std::countr_zero(size);
    hash.mask = size - 1;
    number_index(indexes, index, k, build_parts(indexes, hash));
    const Insert distinct = hash_distinct(indexes, hash, k, names, indexes.probe_limit);
    // Distinct names: the hash answers every search of the whole index, and
    // the index is left as it is.
    if (distinct == Insert::added) {
        hash.sorted = false;
        return true;
    }
    try {
        indexes.chain.resize(static_cast<std::size_t>(k) + 1);
        indexes.merge_buffer.resize(static_cast<std::size_t>(k) + 1);
    } catch (const std::bad_alloc&) {
        return out_of_memory(hash);
    }
    bool duplicates = distinct == Insert::present;
    if (!duplicates) {
        // No seed spread the names within the probe limit: the ascending
        // order, which is the only one if the names are distinct.
        stable_sort_slots(index + 1, k, indexes.merge_buffer.data(), names, less);
        for (std::int64_t i = 1; i < k && !duplicates; ++i)
            duplicates = names[index[i]] == names[index[i + 1]];
        if (duplicates)
            for (std::int64_t i = 1; i <= k; ++i) index[i] = static_cast<std::int32_t>(i);
    }
    if (duplicates) {
        // Equal names: their order is the one the exchange sort leaves.
        diminishing_gap_sort(indexes, k, names, index, less);
        for (std::int64_t i = 1; i < k; ++i)
            if (names[index[i]] == names[index[i + 1]]) ++count;
    }
    hash.sorted = true;
    if (distinct == Insert::too_far ||
        !hash_sorted(indexes, hash, k, names, index, indexes.probe_limit, less))
        leave_unused(hash);
    return true;
}

}  // namespace

void forget_name_hashes(NameIndexes& indexes, const Name* first, const Name* last) {
    const std::less<const Name*> before;
    for (NameHash& h : indexes.hashes) {
        if (first && (!h.names || before(h.names, first) || before(last, h.names))) continue;
        if (first) sort_unsorted(indexes, h);
        leave_unused(h);
        // All forgotten: the reading is over, and the memory goes back too.
        if (!first) decltype(h.slots)().swap(h.slots);
    }
    if (!first) {
        std::vector<std::int32_t>().swap(indexes.chain);
        std::vector<std::int32_t>().swap(indexes.merge_buffer);
    }
}

bool SORT(NameIndexes& indexes, std::int32_t k, const Name* names, std::int32_t* index,
          std::int32_t& duplicates) {
    if (long_names_in_use(indexes))
        return sort_names(indexes, k, names, index, TextLess{*indexes.long_names}, duplicates);
    return sort_names(indexes, k, names, index, KeyLess{}, duplicates);
}

// From this size on a hash is mapped on its own and asks for huge pages.
constexpr std::size_t huge_hash_bytes = std::size_t{2} << 20;

void* allocate_hash(std::size_t bytes) {
    if (bytes < huge_hash_bytes) return ::operator new(bytes);
    void* table = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED) throw std::bad_alloc();
    ::madvise(table, bytes, MADV_HUGEPAGE);  // a refusal changes only the speed
    return table;
}

void free_hash(void* table, std::size_t bytes) {
    if (bytes < huge_hash_bytes) ::operator delete(table);
    else ::munmap(table, bytes);
}

void PREFETCH(const NameIndexes& indexes, Name key, const Name* names, const std::int32_t* index) {
    if (key == blank_name) return;
    for (const NameHash& hash : indexes.hashes) {
        if (hash.index != index || hash.names != names) continue;
        if (!hash.slots.empty()) prefetch_bucket(hash, key);
        return;
    }
}

const NameHash* whole_index_hash(const NameIndexes& indexes, const Name* names, const std::int32_t* index,
                                 std::int64_t k) {
    for (const NameHash& hash : indexes.hashes)
        if (hash.index == index && hash.names == names)
            return hash.k == k && !hash.slots.empty() ? &hash : nullptr;
    return nullptr;
}

void SEARCH(const NameIndexes& indexes, Name key, const Name* names, const std::int32_t* index,
            std::int32_t lo, std::int32_t hi, std::int32_t& result) {
    result = 0;
    if (key == blank_name) return;
    for (const NameHash& hash : indexes.hashes) {
        if (hash.index != index || hash.names != names) continue;
        if (lo == 1 && hi == hash.k) result = probe(hash, key);
        else if (!hash.sorted) result = search_part(indexes, hash, key, lo, hi);
        else break;
        return;
    }
    result = search_sorted(indexes, key, names, index, lo, hi);
}

}  // namespace lpstage
