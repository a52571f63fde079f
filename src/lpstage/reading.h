// One reading of an MPS file: everything it needs, in one object made for
// it and released at its end (which closes the input, joins the decoding
// thread and frees every buffer that grew). Every routine of the reading is
// handed it; nothing of a reading outlives it but the store it filled.
#pragma once

#include <cstdint>
#include <vector>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/lines.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"

namespace lpstage {

struct SectionThreads;

// An entry of a column being put in row order (SRTCOL).
struct ColumnEntry {
    std::int32_t row;
    std::int32_t place;  // position in the column as read: equal rows keep file order
    double value;
};

struct Reading {
    LpModel* lp = nullptr;  // the store it fills: the root call's, or an extended reading's own
    Console console;        // the host's console and this reading's repeat counts
    Lines lines;            // the input and the line cursor
    MpsRecord rec{};        // the current data record

    // How data records are read, and what an automatic reading has seen.
    Format form = Format::fixed;  // fixed: the root call; automatic: fixed until a free-format record
    bool free_found = false;      // a data record had text between the fixed fields
    bool tab_found = false;       // a line of the file began with a TAB

    // BOUNDS: whether MI, PL, BV, LI, UI and SC apply (the root call always
    // ignores them), and the records of each of those types this reading
    // ignored, in the order of bound_kinds (bounds.cpp).
    Bounds bounds = Bounds::ignore;
    std::int64_t bounds_ignored[6] = {};

    // The threads the reading may use, its own included (reading_threads',
    // worked out once), and whether ReadOptions or LPSTAGE_THREADS gave the
    // count, which then holds for any file, however small.
    int threads = 1;
    bool threads_explicit = false;
    // The workers of ROWS, COLUMNS, RHS and BOUNDS, and their buffers,
    // shared by the four: started at the first span that pays for them,
    // joined when the sections are read and the store finished
    // (read_sections owns them).
    SectionThreads* section_threads = nullptr;

    // ROWS and OBJSENSE.
    bool objfound = false;  // ROWS has chosen the objective row
    int objsense = 0;       // OBJSENSE: +1 MIN, -1 MAX, 0 none given

    NameIndexes indexes;  // the hashes and work space of the name indexes (SORT, SEARCH)

    // COLUMNS working state.
    Name curcol = 0;                          // the name of the column being read
    bool column_started = false;              // a column was started: the first record always starts one
    std::int32_t lastrow = 0;                 // the row of the current column's last entry
    bool unsorted = false;                    // an entry of the current column came out of row order
    bool integer = false;                     // between MARKER INTORG and INTEND
    std::vector<ColumnEntry> column_entries;  // SRTCOL's room, as long as the longest unsorted column
};

// Makes room for slot `slot` of the tables of that kind: true when it fits.
// Fixed tables never grow; growing ones fail, with a message, only when
// memory or 32-bit positions run out.
bool make_room(Reading& r, Table table, std::int64_t slot);

// make_room without its message: a caller that can take the slots one by
// one through make_room where this fails. The tables grow as they would
// have, one doubling after another.
bool room_without_message(Reading& r, Table table, std::int64_t slot);

// How a section reader returned: finished, or stopped by the capacity it
// names, or stopped on an error whose message it has printed.
enum class Outcome { finished, too_many_rows, too_many_columns, too_many_entries, too_many_free, error };

// The outcome when a table is full: the capacity's own stop for the fixed
// tables, an error (reported by make_room) for growing ones.
inline Outcome full(const Reading& r, Outcome capacity) { return r.lp->growing ? Outcome::error : capacity; }

// The three lookups of a reading, over the indexes the store holds; each
// answers 0 when the name is not there.

// A stored row by name: its row number.
inline std::int32_t find_row(const Reading& r, Name name) {
    std::int32_t row = 0;
    SEARCH(r.indexes, name, r.lp->rowname, r.lp->rowperm, 1, r.lp->m, row);
    return row;
}

// Asks the cache for what find_row(r, name) will read first.
inline void prefetch_row(const Reading& r, Name name) {
    PREFETCH(r.indexes, name, r.lp->rowname, r.lp->rowperm);
}

// The rows' hash, if they have one, for the lookups of a section's many
// records (find_row_through): no SORT of the rows and no growth of their
// table may come while it is used.
inline const NameHash* rows_hash(const Reading& r) {
    return whole_index_hash(r.indexes, r.lp->rowname, r.lp->rowperm, r.lp->m);
}

// A stored row by name, as find_row answers, through `rows` (rows_hash)
// where the rows have a hash.
inline std::int32_t find_row_through(const Reading& r, const NameHash* rows, Name name) {
    if (!rows) return find_row(r, name);
    return name == blank_name ? 0 : probe(*rows, name);
}

// Asks the cache for what find_row_through(r, rows, name) will read first.
inline void prefetch_row_through(const Reading& r, const NameHash* rows, Name name) {
    if (!rows) prefetch_row(r, name);
    else if (name != blank_name) prefetch_bucket(*rows, name);
}

// The slack column of a G or L row, by the row's name: its column number.
inline std::int32_t find_slack_column(const Reading& r, Name name) {
    std::int32_t column = 0;
    SEARCH(r.indexes, name, r.lp->colname, r.lp->colperm, 1, r.lp->nslack, column);
    return column;
}

// Asks the cache for what find_slack_column(r, name) will read first.
inline void prefetch_slack_column(const Reading& r, Name name) {
    PREFETCH(r.indexes, name, r.lp->colname, r.lp->colperm);
}

// A structural column by name: its column number, nslack+1..n. Its index
// numbers the structural columns from 1, so the slack count is added.
inline std::int32_t find_structural_column(const Reading& r, Name name) {
    const LpModel& lp = *r.lp;
    std::int32_t relative = 0;
    SEARCH(r.indexes, name, lp.colname + lp.nslack, lp.colperm + lp.nslack, 1, lp.n - lp.nslack, relative);
    return relative == 0 ? 0 : relative + lp.nslack;
}

// Asks the cache for what find_structural_column(r, name) will read first.
inline void prefetch_structural_column(const Reading& r, Name name) {
    const LpModel& lp = *r.lp;
    PREFETCH(r.indexes, name, lp.colname + lp.nslack, lp.colperm + lp.nslack);
}

}  // namespace lpstage
