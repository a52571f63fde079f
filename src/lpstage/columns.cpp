// COLUMNS: one structural column for every run of records with the same
// column name, its entries in row order, its cost from the objective row; at
// the end the slack and structural column name indexes.

#include <algorithm>
#include <utility>
#include <vector>

#include "lpstage/console.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

// From this many entries on a file is large enough for huge pages to pay.
constexpr std::int32_t large_file_entries = 200'000;

Outcome add_entry(Name row_name, double value) {
    if (row_name == lp.objname) {
        lp.c[lp.n] = value;
        return Outcome::finished;
    }
    const std::int32_t row = find_row(row_name);
    if (row == 0) return Outcome::finished;  // not a stored row: ignored
    if (row <= lp.lastrow) lp.unsorted = true;
    if (++lp.nz > lp.nz_room && !grow(Table::entries, lp.nz)) return full(Outcome::too_many_entries);
    if (lp.nz == large_file_entries) use_huge_pages();
    lp.rowind[lp.nz] = row;
    lp.aval[lp.nz] = value;
    lp.lastrow = row;
    return Outcome::finished;
}

// A column of up to this many entries is sorted by the selection sort where
// a row repeats, so that it keeps the order and messages it has always had;
// a longer one by row and file position, in n log n.
constexpr std::int32_t selection_sort_limit = 1024;

// No column prints more duplicate messages than this: their count came from
// the comparisons of the selection sort and tells nothing more past a few.
constexpr int duplicates_shown = 100;

constexpr const char* duplicate_message = " srtcol : duplicate entries for column ";

struct Entry {
    std::int32_t row;
    std::int32_t place;  // position in the column as read: equal rows keep file order
    double value;
};
// Room for the longest column: static for the fixed tables, grown for a
// longer column of the extended reading.
Entry fixed_column_entries[max_nz];
std::vector<Entry> grown_column_entries;
Entry* column_entries = fixed_column_entries;

// Sorts the column by row, equal rows in file order, into column_entries;
// answers whether a row repeats.
bool sort_by_row(std::int32_t first, std::int32_t length, const std::int32_t* rowind, const double* aval) {
    if (length <= max_nz) {
        column_entries = fixed_column_entries;
    } else {
        grown_column_entries.resize(static_cast<std::size_t>(length));
        column_entries = grown_column_entries.data();
    }
    for (std::int32_t i = 0; i < length; ++i) column_entries[i] = {rowind[first + i], i, aval[first + i]};
    std::sort(column_entries, column_entries + length, [](const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.place < b.place;
    });
    for (std::int32_t i = 1; i < length; ++i)
        if (column_entries[i].row == column_entries[i - 1].row) return true;
    return false;
}

// The selection sort: among equal smallest rows the first met in the current
// order goes first, and the exchange may reorder equal rows. One message for
// each comparison that meets an equal row, up to duplicates_shown, then one
// saying that more are not shown.
void selection_sort(std::int32_t first, std::int32_t last, std::int32_t* rowind, double* aval) {
    int messages = 0;
    for (std::int32_t i = first; i <= last; ++i) {
        std::int32_t k = i, least = rowind[i];
        if (messages > duplicates_shown) {
            // No message left to print: the first smallest row, found in two
            // plain passes the compiler vectorizes.
            for (std::int32_t j = i + 1; j <= last; ++j) least = std::min(least, rowind[j]);
            while (rowind[k] != least) ++k;
        } else {
            for (std::int32_t j = i + 1; j <= last; ++j) {
                if (rowind[j] == least && ++messages <= duplicates_shown + 1)
                    say(messages <= duplicates_shown
                            ? duplicate_message
                            : " srtcol : further duplicate entries for column not shown ");
                if (rowind[j] < least) {
                    k = j;
                    least = rowind[j];
                }
            }
        }
        if (k != i) {
            std::swap(rowind[i], rowind[k]);
            std::swap(aval[i], aval[k]);
        }
    }
}

// For the way back: a MARKER line makes a column of its own, as every
// record with a new name does, and switches the integer marking on or off.
constexpr Name marker = name_of("'MARKER'");

void mark_column() {
    lp.colmark[lp.n] = rec.name2 == marker ? col_marker : lp.integer ? col_integer : col_plain;
}

void switch_integer() {
    if (rec.name3 == name_of("'INTORG'")) lp.integer = true;
    if (rec.name3 == name_of("'INTEND'")) lp.integer = false;
}

void sort_current_column() { SRTCOL(lp.unsorted, lp.colstart[lp.n], lp.nz, lp.rowind, lp.aval); }

}  // namespace

void SRTCOL(bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind, double* aval) {
    unsorted = false;
    if (last <= first) return;
    const std::int32_t length = last - first + 1;
    const bool repeats = sort_by_row(first, length, rowind, aval);
    // Where rows are distinct every sort leaves the one ascending order.
    if (repeats && length <= selection_sort_limit) {
        selection_sort(first, last, rowind, aval);
        return;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        rowind[first + i] = column_entries[i].row;
        aval[first + i] = column_entries[i].value;
    }
    if (repeats) say(duplicate_message);
}

Outcome read_columns() {
    if (!RDC1("COLUMNS", 7)) return Outcome::error;
    lp.curcol = blank_name;
    lp.nslack = lp.n;
    lp.unsorted = false;
    lp.integer = false;
    // The first record always starts a column, whatever its name, so no
    // entry can land in a slack column.
    bool started = false;
    for (;;) {
        if (!next_record("COLUMNS")) return Outcome::error;
        if (lp.unsorted && rec.name1 != lp.curcol) sort_current_column();
        if (rec.code[0] != ' ') break;
        if (!started || rec.name1 != lp.curcol) {
            started = true;
            if (++lp.n > lp.col_room && !grow(Table::columns, lp.n)) return full(Outcome::too_many_columns);
            lp.curcol = rec.name1;
            lp.lastrow = 0;
            lp.colname[lp.n] = rec.name1;
            lp.colstart[lp.n] = lp.nz + 1;
            lp.c[lp.n] = 0;
            lp.lbounds[lp.n] = 0;
            lp.ubounds[lp.n] = BIG;
            if (lp.colmark) mark_column();
        }
        if (lp.colmark && rec.name2 == marker) switch_integer();
        if (Outcome outcome = add_entry(rec.name2, rec.value1); outcome != Outcome::finished) return outcome;
        if (Outcome outcome = add_entry(rec.name3, rec.value2); outcome != Outcome::finished) return outcome;
    }
    push_back();
    lp.nstruct = lp.n - lp.nslack;
    // The line that ended the section may carry the last column's name and so
    // have escaped the sort test: every column leaves in row order.
    if (lp.unsorted) sort_current_column();
    if (!SORT(current_indexes(), lp.nslack, lp.colname, lp.colperm) ||
        !SORT(current_indexes(), lp.n - lp.nslack, lp.colname + lp.nslack, lp.colperm + lp.nslack))
        return Outcome::error;
    say(" COLUMNS done ");
    return Outcome::finished;
}

}  // namespace lpstage
