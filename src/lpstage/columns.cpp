// COLUMNS: one structural column for every run of records with the same
// column name, its entries in row order, its cost from the objective row; at
// the end the slack and structural column name indexes.

#include <algorithm>
#include <new>
#include <utility>

#include "lpstage/keywords.h"
#include "lpstage/look_ahead.h"
#include "lpstage/record.h"
#include "lpstage/section_records.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

// An entry whose row entry_row has given.
Outcome add_entry(Reading& r, std::int32_t row, double value) {
    LpModel& lp = *r.lp;
    if (row < 0) {
        lp.c[lp.n] = value;
        return Outcome::finished;
    }
    if (row == 0) return Outcome::finished;  // not a stored row: ignored
    if (row <= r.lastrow) r.unsorted = true;
    if (++lp.nz > lp.nz_room && !make_room(r, Table::entries, lp.nz))
        return full(r, Outcome::too_many_entries);
    if (lp.nz == large_file_entries && !lp.growing) use_huge_pages();
    lp.rowind[lp.nz] = row;
    lp.aval[lp.nz] = value;
    r.lastrow = row;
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

// Sorts the column by row, equal rows in file order, into r.column_entries;
// answers whether a row repeats.
bool sort_by_row(Reading& r, std::int32_t first, std::int32_t length, const std::int32_t* rowind,
                 const double* aval) {
    if (r.column_entries.size() < static_cast<std::size_t>(length))
        r.column_entries.resize(static_cast<std::size_t>(length));
    ColumnEntry* entries = r.column_entries.data();
    for (std::int32_t i = 0; i < length; ++i) entries[i] = {rowind[first + i], i, aval[first + i]};
    std::sort(entries, entries + length, [](const ColumnEntry& a, const ColumnEntry& b) {
        return a.row != b.row ? a.row < b.row : a.place < b.place;
    });
    for (std::int32_t i = 1; i < length; ++i)
        if (entries[i].row == entries[i - 1].row) return true;
    return false;
}

// The selection sort: among equal smallest rows the first met in the current
// order goes first, and the exchange may reorder equal rows. One message for
// each comparison that meets an equal row, up to duplicates_shown, then one
// saying that more are not shown.
void selection_sort(Reading& r, std::int32_t first, std::int32_t last, std::int32_t* rowind, double* aval) {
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
                    say(r.console, messages <= duplicates_shown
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
void mark_column(Reading& r) {
    r.lp->colmark[r.lp->n] = r.rec.name2 == marker_row ? col_marker : r.integer ? col_integer : col_plain;
}

void switch_integer(Reading& r) {
    if (r.rec.name3 == name_of("'INTORG'")) r.integer = true;
    if (r.rec.name3 == name_of("'INTEND'")) r.integer = false;
}

bool sort_current_column(Reading& r) {
    LpModel& lp = *r.lp;
    return SRTCOL(r, r.unsorted, lp.colstart[lp.n], lp.nz, lp.rowind, lp.aval);
}

}  // namespace

bool SRTCOL(Reading& r, bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind,
            double* aval) {
    unsorted = false;
    if (last <= first) return true;
    const std::int32_t length = last - first + 1;
    bool repeats;
    try {
        repeats = sort_by_row(r, first, length, rowind, aval);
    } catch (const std::bad_alloc&) {
        sayf(r.console, " rdmps : out of memory for sorting a column of %d entries ", length);
        return false;
    }
    // Where rows are distinct every sort leaves the one ascending order.
    if (repeats && length <= selection_sort_limit) {
        selection_sort(r, first, last, rowind, aval);
        return true;
    }
    const ColumnEntry* entries = r.column_entries.data();
    for (std::int32_t i = 0; i < length; ++i) {
        rowind[first + i] = entries[i].row;
        aval[first + i] = entries[i].value;
    }
    if (repeats) say(r.console, duplicate_message);
    return true;
}

Outcome take_column_record(Reading& r, std::int32_t row2, std::int32_t row3) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (r.unsorted && rec.name1 != r.curcol && !sort_current_column(r)) return Outcome::error;
    if (!r.column_started || rec.name1 != r.curcol) {
        r.column_started = true;
        if (++lp.n > lp.col_room && !make_room(r, Table::columns, lp.n))
            return full(r, Outcome::too_many_columns);
        r.curcol = rec.name1;
        r.lastrow = 0;
        lp.colname[lp.n] = rec.name1;
        lp.colstart[lp.n] = lp.nz + 1;
        lp.c[lp.n] = 0;
        lp.lbounds[lp.n] = 0;
        lp.ubounds[lp.n] = BIG;
        if (lp.colmark) mark_column(r);
    }
    if (lp.colmark && rec.name2 == marker_row) switch_integer(r);
    if (Outcome outcome = add_entry(r, row2, rec.value1); outcome != Outcome::finished) return outcome;
    return add_entry(r, row3, rec.value2);
}

Outcome read_columns(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (!RDC1(r, "COLUMNS", 7)) return Outcome::error;
    r.curcol = blank_name;
    // The first record always starts a column, whatever its name, so no
    // entry can land in a slack column.
    r.column_started = false;
    lp.nslack = lp.n;
    r.unsorted = false;
    r.integer = false;
    SectionThreads& threads = *r.section_threads;
    choose_section_threads(r, Section::columns, threads);
    LookAhead ahead;
    ahead.rows = rows_hash(r);  // the rows stay as ROWS left them
    for (;;) {
        if (Outcome outcome = Outcome::finished; read_section_span(r, threads, outcome)) {
            if (outcome != Outcome::finished) return outcome;
            continue;
        }
        look_ahead(r, ahead);
        if (!next_record(r, Section::columns)) return Outcome::error;
        if (rec.code[0] != ' ') {
            if (r.unsorted && rec.name1 != r.curcol && !sort_current_column(r)) return Outcome::error;
            break;
        }
        const std::int32_t row2 = entry_row(r, rec.name2, ahead.rows);
        const std::int32_t row3 = entry_row(r, rec.name3, ahead.rows);
        if (Outcome outcome = take_column_record(r, row2, row3); outcome != Outcome::finished)
            return outcome;
    }
    push_back(r.lines);
    lp.nstruct = lp.n - lp.nslack;
    // The line that ended the section may carry the last column's name and so
    // have escaped the sort test: every column leaves in row order.
    if (r.unsorted && !sort_current_column(r)) return Outcome::error;
    if (!sort_names(r, lp.nslack, lp.colname, lp.colperm) ||
        !sort_names(r, lp.n - lp.nslack, lp.colname + lp.nslack, lp.colperm + lp.nslack))
        return Outcome::error;
    say(r.console, " COLUMNS done ");
    return Outcome::finished;
}

}  // namespace lpstage
