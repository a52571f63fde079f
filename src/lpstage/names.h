// The name index: SORT orders the slots of a name table, SEARCH finds a name
// through that order. Tables and indexes are 1-based; a stretch of a larger
// table is handed over as a table of its own (pointer moved by the offset).
#pragma once

#include <cstdint>

#include "lpstage/model.h"

namespace lpstage {

// SORT: builds a name index. Fills index[1..k] with the slots of names[1..k] in ascending name order, as
// the diminishing-gap exchange sort orders them, and prints
// " sort : duplicate entry " once for each pair of equal neighbours.
void SORT(std::int32_t k, const Name* names, std::int32_t* index);

// SEARCH: finds a name through its index. Binary search of key through index[lo..hi]: result is the slot of a name
// equal to key, or 0. A blank key is never found.
void SEARCH(Name key, const Name* names, const std::int32_t* index, std::int32_t lo, std::int32_t hi,
            std::int32_t& result);

// Drops the hashes of the name indexes over names[first..last]: their table
// is about to move. A search through such an index still answers, by binary
// search. With nullptr, all of them, and the memory grown for tables larger
// than the fixed ones: the reading is over or starts anew.
void forget_name_hashes(const Name* first = nullptr, const Name* last = nullptr);

// The three lookups of a reading, over the indexes the store holds; each
// answers 0 when the name is not there.

// A stored row by name: its row number.
inline std::int32_t find_row(Name name) {
    std::int32_t row = 0;
    SEARCH(name, lp.rowname, lp.rowperm, 1, lp.m, row);
    return row;
}

// The slack column of a G or L row, by the row's name: its column number.
inline std::int32_t find_slack_column(Name name) {
    std::int32_t column = 0;
    SEARCH(name, lp.colname, lp.colperm, 1, lp.nslack, column);
    return column;
}

// A structural column by name: its column number, nslack+1..n. Its index
// numbers the structural columns from 1, so the slack count is added.
inline std::int32_t find_structural_column(Name name) {
    std::int32_t relative = 0;
    SEARCH(name, lp.colname + lp.nslack, lp.colperm + lp.nslack, 1, lp.n - lp.nslack, relative);
    return relative == 0 ? 0 : relative + lp.nslack;
}

}  // namespace lpstage
