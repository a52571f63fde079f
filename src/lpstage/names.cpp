#include "lpstage/names.h"

#include <algorithm>
#include <functional>
#include <new>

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

// Stable merge sort of slots a[0..len) by their names.
template <class Less>
void stable_sort_slots(std::int32_t* a, std::int32_t len, const Name* names, Less less,
                       std::int32_t* buffer) {
    for (std::int64_t width = 1; width < len; width *= 2) {
        for (std::int64_t left = 0; left < len - width; left += 2 * width) {
            const std::int64_t mid = left + width;
            const std::int64_t right = std::min<std::int64_t>(left + 2 * width, len);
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
void diminishing_gap_sort(NameIndexes& x, std::int32_t k, const Name* names, std::int32_t* index, Less less) {
    std::int32_t* chain = x.chain.data();
    for (std::int32_t gap = k / 2; gap > 0; gap /= 2) {
        for (std::int32_t first = 1; first <= gap; ++first) {
            std::int32_t len = 0;
            for (std::int32_t i = first; i <= k; i += gap) chain[len++] = index[i];
            stable_sort_slots(chain, len, names, less, x.merge_buffer.data());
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
        const std::int32_t mid = static_cast<std::int32_t>((std::int64_t{lo} + hi) / 2);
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
void build_hash(NameIndexes& x, std::int32_t k, const Name* names, const std::int32_t* index, Less less) {
    NameHash* hash = &x.hashes[0];
    for (NameHash& h : x.hashes) {
        if (h.index == index) {  // this index changed: its old hash is void
            hash = &h;
            break;
        }
        if (h.built < hash->built) hash = &h;
    }
    std::uint32_t size = 2;
    while (size < 2u * static_cast<std::uint32_t>(k)) size *= 2;
    hash->keys.resize(size);
    hash->slots.assign(size, 0);
    hash->names = names;
    hash->index = index;
    hash->k = k;
    hash->mask = size - 1;
    hash->built = ++x.hashes_built;
    for (std::int32_t i = 1; i <= k; ++i) {
        const Name key = names[index[i]];
        if (key == blank_name || (i > 1 && names[index[i - 1]] == key)) continue;
        const bool repeated = i < k && names[index[i + 1]] == key;
        insert(*hash, key, repeated ? binary_search(key, names, index, 1, k, less) : index[i]);
    }
}

const NameHash* hash_for(const NameIndexes& x, const Name* names, const std::int32_t* index, std::int32_t lo,
                         std::int32_t hi) {
    if (lo != 1) return nullptr;
    for (const NameHash& h : x.hashes)
        if (h.index == index && h.names == names && h.k == hi) return &h;
    return nullptr;
}

template <class Less>
std::int32_t sort_names(NameIndexes& x, std::int32_t k, const Name* names, std::int32_t* index, Less less) {
    x.chain.resize(static_cast<std::size_t>(k) + 1);
    x.merge_buffer.resize(static_cast<std::size_t>(k) + 1);
    for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
    // When all names differ, only one order is ascending: any sort finds it.
    stable_sort_slots(index + 1, k, names, less, x.merge_buffer.data());
    bool repeats = false;
    for (std::int32_t i = 1; i < k && !repeats; ++i) repeats = names[index[i]] == names[index[i + 1]];
    std::int32_t duplicates = 0;
    if (repeats) {
        // Equal names: their order is the one the exchange sort leaves.
        for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
        diminishing_gap_sort(x, k, names, index, less);
        for (std::int32_t i = 1; i < k; ++i)
            if (names[index[i]] == names[index[i + 1]]) ++duplicates;
    }
    build_hash(x, k, names, index, less);
    return duplicates;
}

}  // namespace

void forget_name_hashes(NameIndexes& x, const Name* first, const Name* last) {
    const std::less<const Name*> before;
    for (NameHash& h : x.hashes) {
        if (before(h.names, first) || before(last, h.names)) continue;
        h.names = nullptr;
        h.index = nullptr;
        h.k = -1;
    }
}

bool SORT(NameIndexes& x, const LongNames& pool, std::int32_t k, const Name* names, std::int32_t* index,
          std::int32_t& duplicates) {
    try {
        duplicates = pool.in_use ? sort_names(x, k, names, index, TextLess{pool})
                                 : sort_names(x, k, names, index, KeyLess{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void SEARCH(const NameIndexes& x, const LongNames& pool, Name key, const Name* names,
            const std::int32_t* index, std::int32_t lo, std::int32_t hi, std::int32_t& result) {
    result = 0;
    if (key == blank_name) return;
    const NameHash* hash = hash_for(x, names, index, lo, hi);
    if (!hash) {
        result = pool.in_use ? binary_search(key, names, index, lo, hi, TextLess{pool})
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
