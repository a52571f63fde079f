// The name index: SORT orders the slots of a name table, SEARCH finds a name
// through that order. Tables and indexes are 1-based; a stretch of a larger
// table is handed over as a table of its own (pointer moved by the offset).
#pragma once

#include <cstdint>
#include <vector>

#include "lpstage/long_names.h"
#include "lpstage/model.h"

namespace lpstage {

// A hash over the names of one index, which answers a whole-range SEARCH in
// constant time with exactly the binary search's answer.
struct NameHash {
    const Name* names = nullptr;          // the table it was built over
    const std::int32_t* index = nullptr;  // the index it answers for
    std::int32_t k = -1;                  // the index's length
    std::uint32_t mask = 0;               // slots - 1
    std::uint64_t built = 0;              // when; the oldest is replaced first
    std::vector<Name> keys;
    std::vector<std::int32_t> slots;  // 0: empty
};

// The name indexes of one reading: the hashes of the last three indexes
// sorted (rows, slack and structural columns) and the sorts' work space.
struct NameIndexes {
    NameHash hashes[3];
    std::uint64_t hashes_built = 0;
    std::vector<std::int32_t> chain, merge_buffer;
};

// SORT: builds a name index. Fills index[1..k] with the slots of names[1..k]
// in ascending name order, as the diminishing-gap exchange sort orders them,
// and answers how many pairs of equal neighbours it has: the caller prints
// " sort : duplicate entry " once for each. False when memory runs out.
bool SORT(NameIndexes& indexes, const LongNames& long_names, std::int32_t k, const Name* names,
          std::int32_t* index, std::int32_t& duplicates);

// SEARCH: finds a name through its index. Binary search of key through
// index[lo..hi]: result is the slot of a name equal to key, or 0. A blank key
// is never found.
void SEARCH(const NameIndexes& indexes, const LongNames& long_names, Name key, const Name* names,
            const std::int32_t* index, std::int32_t lo, std::int32_t hi, std::int32_t& result);

// Drops the hashes of the name indexes over names[first..last]: their table
// is about to move. A search through such an index still answers, by binary
// search.
void forget_name_hashes(NameIndexes& indexes, const Name* first, const Name* last);

}  // namespace lpstage
