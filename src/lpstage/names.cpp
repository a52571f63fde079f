#include "lpstage/names.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <vector>

#include "lpstage/console.h"
#include "lpstage/long_names.h"

namespace lpstage {

namespace {

// Work space of the sorts: static for tables of the fixed capacities, grown
// for the extended reading's larger ones.
std::int32_t fixed_chain[max_cols + 1];
std::int32_t fixed_merge_buffer[max_cols + 1];
std::vector<std::int32_t> grown_chain, grown_merge_buffer;
std::int32_t* chain = fixed_chain;
std::int32_t* merge_buffer = fixed_merge_buffer;

void make_work_space(std::int32_t k) {
    if (k <= max_cols) {
        chain = fixed_chain;
        merge_buffer = fixed_merge_buffer;
        return;
    }
    grown_chain.resize(static_cast<std::size_t>(k) + 1);
    grown_merge_buffer.resize(static_cast<std::size_t>(k) + 1);
    chain = grown_chain.data();
    merge_buffer = grown_merge_buffer.data();
}

// The order of names: their keys' as integers, unless the reading has names
// longer than a key holds.
struct KeyLess {
    bool operator()(Name a, Name b) const { return a < b; }
};
struct TextLess {
    bool operator()(Name a, Name b) const { return name_less(a, b); }
};

// Stable merge sort of slots a[0..len) by their names.
template <class Less>
void stable_sort_slots(std::int32_t* a, std::int32_t len, const Name* names, Less less) {
    for (std::int32_t width = 1; width < len; width *= 2) {
        for (std::int32_t left = 0; left < len - width; left += 2 * width) {
            const std::int32_t mid = left + width;
            const std::int32_t right = std::min(left + 2 * width, len);
            std::int32_t i = left, j = mid, out = 0;
            while (i < mid && j < right)
                merge_buffer[out++] = less(names[a[j]], names[a[i]]) ? a[j++] : a[i++];
            while (i < mid) merge_buffer[out++] = a[i++];
            std::copy(merge_buffer, merge_buffer + out, a + left);
        }
    }
}

// The diminishing-gap exchange sort: for each gap, passes of compare and
// exchange of slots i and i+gap repeat until one exchanges nothing. Exchanging
// only strictly greater names, those passes bubble-sort every chain i, i+gap,
// i+2*gap, ... stably, so each gap is done by a stable sort of each chain.
template <class Less>
void diminishing_gap_sort(std::int32_t k, const Name* names, std::int32_t* index, Less less) {
    for (std::int32_t gap = k / 2; gap > 0; gap /= 2) {
        for (std::int32_t first = 1; first <= gap; ++first) {
            std::int32_t len = 0;
            for (std::int32_t i = first; i <= k; i += gap) chain[len++] = index[i];
            stable_sort_slots(chain, len, names, less);
            len = 0;
            for (std::int32_t i = first; i <= k; i += gap) index[i] = chain[len++];
        }
    }
}

// Binary search through index[lo..hi], as SEARCH answers without a hash.
template <class Less>
std::int32_t binary_search(Name key, const Name* names, const std::int32_t* index, std::int32_t lo,
                           std::int32_t hi, Less less) {
    while (lo < hi) {
        const std::int32_t mid = (lo + hi) / 2;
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

// Every index SORT builds gets a hash of its names, which answers a whole-
// range SEARCH in constant time with exactly the binary search's answer: the
// only slot of a name that occurs once, and for a repeated name the slot the
// binary search reaches, worked out once when the hash is built. A reading
// sorts three indexes (rows, slack and structural columns); sorting an index
// again replaces its hash.
constexpr std::int32_t hash_slots =  // a power of two, at least twice the largest fixed table
    static_cast<std::int32_t>(std::bit_ceil(2u * max_cols));
constexpr int hash_count = 3;

struct NameHash {
    const Name* names = nullptr;
    const std::int32_t* index = nullptr;
    std::int32_t k = -1;
    std::uint32_t mask = 0;
    std::uint64_t built = 0;  // when; the oldest is replaced first
    Name* keys = nullptr;
    std::int32_t* slots = nullptr;  // 0: empty
    Name fixed_keys[hash_slots];
    std::int32_t fixed_slots[hash_slots];
    std::vector<Name> grown_keys;  // for a table larger than the fixed ones
    std::vector<std::int32_t> grown_slots;
};

NameHash hashes[hash_count];
std::uint64_t hashes_built = 0;

std::uint32_t bucket(Name key, std::uint32_t mask) {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void insert(NameHash& hash, Name key, std::int32_t slot) {
    std::uint32_t at = bucket(key, hash.mask);
    while (hash.slots[at] != 0) at = (at + 1) & hash.mask;
    hash.keys[at] = key;
    hash.slots[at] = slot;
}

template <class Less>
void build_hash(std::int32_t k, const Name* names, const std::int32_t* index, Less less) {
    NameHash* hash = &hashes[0];
    for (NameHash& h : hashes) {
        if (h.index == index) {  // this index changed: its old hash is void
            hash = &h;
            break;
        }
        if (h.built < hash->built) hash = &h;
    }
    std::uint32_t size = 2;
    while (size < 2u * static_cast<std::uint32_t>(k)) size *= 2;
    if (size <= static_cast<std::uint32_t>(hash_slots)) {
        hash->keys = hash->fixed_keys;
        hash->slots = hash->fixed_slots;
    } else {
        hash->grown_keys.resize(size);
        hash->grown_slots.resize(size);
        hash->keys = hash->grown_keys.data();
        hash->slots = hash->grown_slots.data();
    }
    hash->names = names;
    hash->index = index;
    hash->k = k;
    hash->mask = size - 1;
    hash->built = ++hashes_built;
    std::fill(hash->slots, hash->slots + size, 0);
    for (std::int32_t i = 1; i <= k; ++i) {
        const Name key = names[index[i]];
        if (key == blank_name || (i > 1 && names[index[i - 1]] == key)) continue;
        const bool repeated = i < k && names[index[i + 1]] == key;
        insert(*hash, key, repeated ? binary_search(key, names, index, 1, k, less) : index[i]);
    }
}

const NameHash* hash_for(const Name* names, const std::int32_t* index, std::int32_t lo, std::int32_t hi) {
    if (lo != 1) return nullptr;
    for (const NameHash& h : hashes)
        if (h.index == index && h.names == names && h.k == hi) return &h;
    return nullptr;
}

template <class Less>
void sort_names(std::int32_t k, const Name* names, std::int32_t* index, Less less) {
    make_work_space(k);
    for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
    // When all names differ, only one order is ascending: any sort finds it.
    stable_sort_slots(index + 1, k, names, less);
    bool duplicates = false;
    for (std::int32_t i = 1; i < k && !duplicates; ++i) duplicates = names[index[i]] == names[index[i + 1]];
    if (duplicates) {
        // Equal names: their order is the one the exchange sort leaves.
        for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
        diminishing_gap_sort(k, names, index, less);
        for (std::int32_t i = 1; i < k; ++i)
            if (names[index[i]] == names[index[i + 1]]) say(" sort : duplicate entry ");
    }
    build_hash(k, names, index, less);
}

}  // namespace

void forget_name_hashes(const Name* first, const Name* last) {
    const std::less<const Name*> before;
    for (NameHash& h : hashes) {
        if (first && (before(h.names, first) || before(last, h.names))) continue;
        h.names = nullptr;
        h.index = nullptr;
        h.k = -1;
        // All forgotten: the reading is over, and what grew for a larger
        // table goes back too.
        if (!first) {
            std::vector<Name>().swap(h.grown_keys);
            std::vector<std::int32_t>().swap(h.grown_slots);
        }
    }
    if (!first) {
        std::vector<std::int32_t>().swap(grown_chain);
        std::vector<std::int32_t>().swap(grown_merge_buffer);
        make_work_space(0);
    }
}

void SORT(std::int32_t k, const Name* names, std::int32_t* index) {
    if (long_names_in_use) sort_names(k, names, index, TextLess{});
    else sort_names(k, names, index, KeyLess{});
}

void SEARCH(Name key, const Name* names, const std::int32_t* index, std::int32_t lo, std::int32_t hi,
            std::int32_t& result) {
    result = 0;
    if (key == blank_name) return;
    const NameHash* hash = hash_for(names, index, lo, hi);
    if (!hash) {
        result = long_names_in_use ? binary_search(key, names, index, lo, hi, TextLess{})
                                   : binary_search(key, names, index, lo, hi, KeyLess{});
        return;
    }
    for (std::uint32_t at = bucket(key, hash->mask); hash->slots[at] != 0; at = (at + 1) & hash->mask) {
        if (hash->keys[at] == key) {
            result = hash->slots[at];
            return;
        }
    }
}

}  // namespace lpstage
