// The name index: SORT builds the index of a name table, SEARCH finds a name
// through it. Tables and indexes are 1-based; a stretch of a larger table is
// handed over as a table of its own (pointer moved by the offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lpstage/long_names.h"
#include "lpstage/name.h"
#include "lpstage/parts.h"

namespace lpstage {

// One slot of a hash: a name's key and the slot of the table it answers,
// side by side so that a search reads one cache line. Slot 0: empty (its key
// is then blank_name, which is never looked up).
struct alignas(16) NameSlot {
    Name key;
    std::int32_t slot;
    std::int32_t unused;
};

// The memory of a hash: from 2 MiB on, pages of its own that ask for huge
// pages, so that a search of a large hash seldom waits for the page table
// as well as for its slot.
void* allocate_hash(std::size_t bytes);  // throws std::bad_alloc
void free_hash(void* table, std::size_t bytes);

template <class T>
struct HashMemory {
    using value_type = T;
    HashMemory() = default;
    template <class U>
    HashMemory(const HashMemory<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(allocate_hash(count * sizeof(T))); }
    void deallocate(T* table, std::size_t count) { free_hash(table, count * sizeof(T)); }
    // A slot a resize adds is left as it is: the build fills them all, a
    // large hash on several threads.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(static_cast<Args&&>(args)...);
    }
    template <class U>
    bool operator==(const HashMemory<U>&) const { return true; }
};
// The hash of one index: open addressing, linear probing, a bucket from the
// top bits of the key mixed with a seed drawn when the hash is built.
struct NameHash {
    // What it answers for: the table, its index and their size; nullptr when
    // it answers for nothing.
    const Name* names = nullptr;
    std::int32_t* index = nullptr;
    std::int64_t k = -1;
    std::uint64_t seed = 0;     // the mix's key, drawn at random for each build
    int shift = 64;             // the bucket is the mixed key's top 64-shift bits
    std::uint64_t mask = 0;     // slots.size() - 1
    std::int64_t longest = -1;  // the longest probe of any name: no search goes further
    // False while index[1..k] still holds 1..k: the names are distinct, and
    // the index is sorted only when a binary search needs it (see forget_name_hashes).
    bool sorted = true;
    std::uint64_t built = 0;      // when; the oldest is replaced first
    std::vector<NameSlot, HashMemory<NameSlot>> slots;  // a power of two, at least twice k
};

// The hash. A name's bucket comes from its key mixed with a seed drawn for
// each build: no set of names, however chosen, lands in one bucket unless
// the seed is known; and all eight bytes of a key reach the bucket's bits,
// so short blank-padded names spread as well as any.
inline std::uint64_t mix(Name key, std::uint64_t seed) {
    std::uint64_t x = key ^ seed;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ull;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ull;
    return x;  // a last xorshift would change only the low bits
}

// The slot the hash holds for key, or 0; key is not blank.
inline std::int32_t probe(const NameHash& hash, Name key) {
    const NameSlot* slots = hash.slots.data();
    std::uint64_t at = mix(key, hash.seed) >> hash.shift;
    for (std::int64_t step = 0; step <= hash.longest; ++step, at = (at + 1) & hash.mask) {
        const NameSlot& s = slots[at];
        if (s.key == key) return s.slot;  // an empty slot's key is blank, never looked up
        if (s.slot == 0) return 0;
    }
    return 0;
}

// Asks the cache for the slot where a probe of key starts.
inline void prefetch_bucket(const NameHash& hash, Name key) {
    __builtin_prefetch(hash.slots.data() + (mix(key, hash.seed) >> hash.shift));
}

// The name indexes of one reading and the work space of their sorts. A
// reading builds three: rows, slack columns and structural columns; a fourth
// SORT replaces the oldest hash.
struct NameIndexes {
    NameHash hashes[3];
    std::uint64_t builds = 0;  // SORTs so far, for NameHash::built
    // The furthest a name may lie from its bucket, so the most slots a search
    // probes; past it the hash is drawn again, and at last left out (a tests'
    // knob: the default is never reached by chance).
    std::int64_t probe_limit = 256;
    const LongNames* long_names = nullptr;   // the pool that orders long names; none: short names only
    unsigned build_threads = 1;              // the threads that may build a large hash
    PartTeam team;                           // the threads that run its parts, where the reading has them
    std::vector<std::int32_t> chain;         // one chain of the diminishing-gap sort
    std::vector<std::int32_t> merge_buffer;  // the merge sort's buffer
};

// SORT: builds the index of names[1..k] (k at most INT32_MAX - 2) and its
// hash. When all names differ, index[1..k] is left as 1..k: a whole-range
// SEARCH goes through the hash, and the index is put in ascending order only
// when a search must binary-search it (its hash forgotten or replaced). When a
// name repeats, index[1..k] holds the slots in ascending name order as the
// diminishing-gap exchange sort orders them, and `duplicates` counts the pairs
// of equal neighbours (the caller prints " sort : duplicate entry " for
// each). False when the memory of the hash or the sort runs out.
bool SORT(NameIndexes& indexes, std::int32_t k, const Name* names, std::int32_t* index,
          std::int32_t& duplicates);

// SEARCH: finds a name through its index: result is the slot that the binary
// search of key through index[lo..hi] of the ascending order answers (for a
// repeated name, the one it reaches first), or 0. A blank key is never found.
// A search of a whole index SORT built goes through its hash.
void SEARCH(const NameIndexes& indexes, Name key, const Name* names, const std::int32_t* index,
            std::int32_t lo, std::int32_t hi, std::int32_t& result);

// Asks the cache for the bucket where a whole-range SEARCH of key through
// this index starts, so that a search a few names later finds it there.
// Changes nothing; a blank key or an index without a hash asks for nothing.
void PREFETCH(const NameIndexes& indexes, Name key, const Name* names, const std::int32_t* index);

// The hash through which a SEARCH of the whole index (names, index) of k
// names goes, if it has one: lookups of many names through one index find
// it once, then probe it (a blank key stays SEARCH's: never found). While
// it is used, no SORT and no forget_name_hashes may run.
const NameHash* whole_index_hash(const NameIndexes& indexes, const Name* names, const std::int32_t* index,
                                 std::int64_t k);

// Drops the hashes of the name indexes over names[first..last]: their table
// is about to move. Their indexes are sorted first where SORT left them
// unsorted, so that a search through them still answers, by binary search.
// With nullptr, all of them, their indexes left as they are, and the memory
// of the hashes and the sorts given back: the reading is over.
void forget_name_hashes(NameIndexes& indexes, const Name* first = nullptr, const Name* last = nullptr);

}  // namespace lpstage
