// COLUMNS: one structural column for every run of records with the same
// column name, its entries in row order, its cost from the objective row; at
// the end the slack and structural column name indexes.

#include <algorithm>
#include <utility>

#include "lpstage/console.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

Outcome add_entry(Name row_name, double value) {
    if (row_name == lp.objname) {
        lp.c[lp.n] = value;
        return Outcome::finished;
    }
    const std::int32_t row = find_row(row_name);
    if (row == 0) return Outcome::finished;  // not a stored row: ignored
    if (row <= lp.lastrow) lp.unsorted = true;
    if (++lp.nz > max_nz) return Outcome::too_many_entries;
    lp.rowind[lp.nz] = row;
    lp.aval[lp.nz] = value;
    lp.lastrow = row;
    return Outcome::finished;
}

// A column whose rows are distinct has one ascending order, which any sort
// finds: sorted here in n log n when that is so, else left as it was.
struct Entry {
    std::int32_t row;
    double value;
};
Entry column_entries[max_rows];

bool sort_distinct_rows(std::int32_t first, std::int32_t last, std::int32_t* rowind, double* aval) {
    const std::int32_t length = last - first + 1;
    if (length > max_rows) return false;  // then a row repeats
    for (std::int32_t i = 0; i < length; ++i) column_entries[i] = {rowind[first + i], aval[first + i]};
    std::sort(column_entries, column_entries + length,
              [](const Entry& a, const Entry& b) { return a.row < b.row; });
    for (std::int32_t i = 1; i < length; ++i)
        if (column_entries[i].row == column_entries[i - 1].row) return false;
    for (std::int32_t i = 0; i < length; ++i) {
        rowind[first + i] = column_entries[i].row;
        aval[first + i] = column_entries[i].value;
    }
    return true;
}

void sort_current_column() { SRTCOL(lp.unsorted, lp.colstart[lp.n], lp.nz, lp.rowind, lp.aval); }

}  // namespace

void SRTCOL(bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind,
            double* aval) {
    unsorted = false;
    // The selection sort is needed only where a row repeats: for its
    // messages and for the order it leaves the equal rows in.
    if (last > first && sort_distinct_rows(first, last, rowind, aval)) return;
    for (std::int32_t i = first; i <= last; ++i) {
        std::int32_t k = i;
        for (std::int32_t j = i + 1; j <= last; ++j) {
            if (rowind[j] == rowind[k]) say(" srtcol : duplicate entries for column ");
            if (rowind[j] < rowind[k]) k = j;
        }
        if (k != i) {
            std::swap(rowind[i], rowind[k]);
            std::swap(aval[i], aval[k]);
        }
    }
}

Outcome read_columns() {
    if (!RDC1("COLUMNS", 7)) return Outcome::error;
    lp.curcol = blank_name;
    lp.nslack = lp.n;
    lp.unsorted = false;
    // The first record always starts a column, whatever its name, so no
    // entry can land in a slack column.
    bool started = false;
    for (;;) {
        if (!next_record("COLUMNS")) return Outcome::error;
        if (lp.unsorted && rec.name1 != lp.curcol) sort_current_column();
        if (rec.code[0] != ' ') break;
        if (!started || rec.name1 != lp.curcol) {
            started = true;
            if (++lp.n > max_cols) return Outcome::too_many_columns;
            lp.curcol = rec.name1;
            lp.lastrow = 0;
            lp.colname[lp.n] = rec.name1;
            lp.colstart[lp.n] = lp.nz + 1;
            lp.c[lp.n] = 0;
            lp.lbounds[lp.n] = 0;
            lp.ubounds[lp.n] = BIG;
        }
        if (Outcome outcome = add_entry(rec.name2, rec.value1); outcome != Outcome::finished) return outcome;
        if (Outcome outcome = add_entry(rec.name3, rec.value2); outcome != Outcome::finished) return outcome;
    }
    push_back();
    // The line that ended the section may carry the last column's name and so
    // have escaped the sort test: every column leaves in row order.
    if (lp.unsorted) sort_current_column();
    SORT(lp.nslack, lp.colname, lp.colperm);
    SORT(lp.n - lp.nslack, lp.colname + lp.nslack, lp.colperm + lp.nslack);
    say(" COLUMNS done ");
    return Outcome::finished;
}

}  // namespace lpstage
