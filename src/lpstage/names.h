// The name index: SORT orders the slots of a name table, SEARCH finds a name
// through that order. Tables and indexes are 1-based; a stretch of a larger
// table is handed over as a table of its own (pointer moved by the offset).
#pragma once

#include <cstdint>

#include "lpstage/model.h"

namespace lpstage {

// Fills index[1..k] with the slots of names[1..k] in ascending name order, as
// the diminishing-gap exchange sort orders them, and prints
// " sort : duplicate entry " once for each pair of equal neighbours.
void SORT(std::int32_t k, const Name* names, std::int32_t* index);

// Binary search of key through index[lo..hi]: result is the slot of a name
// equal to key, or 0. A blank key is never found.
void SEARCH(Name key, const Name* names, const std::int32_t* index, std::int32_t lo, std::int32_t hi,
            std::int32_t& result);

}  // namespace lpstage
