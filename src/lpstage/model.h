// The model store: one linear program in equality form. The root call's
// store lives as long as the module, in fixed tables; each extended reading
// fills a store of its own, whose tables grow with the file. Tables are
// 1-based while reading (slot 0 unused); rowind and colstart become 0-based
// when a reading is finished.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lpstage/file_identity.h"
#include "lpstage/long_names.h"
#include "lpstage/name.h"

namespace lpstage {

// Every capacity is a multiple of the build's scale (CMake's LPSTAGE_SCALE,
// 1 unless chosen): 60,000 row slots, of which one stays unused, 120,000
// columns, 1,800,000 entries and 10,000 ifree slots at scale 1. The tables are
// static storage, so pages a reading never reaches cost no memory.
#ifndef LPSTAGE_SCALE
#define LPSTAGE_SCALE 1
#endif
inline constexpr std::int32_t scale = LPSTAGE_SCALE;
// About 70 MB of static tables per unit of scale (a scaled build uses the
// medium code model to address more than 2 GB); 100 keeps every position
// well within 32 bits.
static_assert(scale >= 1 && scale <= 100, "LPSTAGE_SCALE must be 1 to 100");

inline constexpr std::int32_t max_rows = 60'000 * scale - 1;  // stored constraint rows
inline constexpr std::int32_t max_cols = 120'000 * scale;     // slack, structural and split
inline constexpr std::int32_t max_nz = 1'800'000 * scale;     // matrix entries
inline constexpr std::int32_t max_free = 10'000 * scale;      // slots of ifree (pairs * 2)
inline constexpr double BIG = 1e32;                           // an infinite upper bound

// A huge page: the kernel brings one in at once where a table asks for them.
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

enum RowType : std::int32_t { row_G = 2, row_L = 3, row_E = 4 };

// Who writes what: ROWS fills the row tables and the slack columns, COLUMNS
// the structural columns and the entries, RHS and RANGES b and the slacks'
// upper bounds, BOUNDS the bounds and the split columns; the driver's finish
// step makes the store 0-based and merges repeated rows. The writer only reads.
//
// The root call's tables are the fixed static tables of the capacities
// above; an extended reading's are mapped pages of its own that grow with the
// file (see grow_table). Each table holds slots 0..room+1.
struct LpModel {
    LpModel() = default;
    LpModel(const LpModel&) = delete;
    LpModel& operator=(const LpModel&) = delete;
    ~LpModel();  // releases tables of its own

    // Counters.
    std::int32_t m{};        // constraint rows stored (N rows never are); ROWS
    std::int32_t n{};        // columns: slack, structural, and split once BOUNDS ends
    std::int32_t nz{};       // matrix entries; ROWS, COLUMNS, BOUNDS, merged at the finish
    std::int32_t nslack{};   // slack columns, 1..nslack; set when COLUMNS begins
    std::int32_t nstruct{};  // structural columns, nslack+1..nslack+nstruct; COLUMNS
    std::int32_t ncolx{};    // the column count while BOUNDS appends split columns
    std::int32_t nfree{};    // slots of ifree in use, always even; BOUNDS

    Name objname{};  // the objective row: the first N row of ROWS
    bool negated{};  // the finish step negated the costs
    // The objective's constant, in the file's sense: minus the objective
    // row's RHS entry (RHS; 0 when there is none), plus what staging a
    // column with an upper bound and no lower bound as u - y moves out of
    // the costs (BOUNDS). The eight variables leave it out; the way back
    // gives it.
    double objconstant{};
    char nameline[80]{};  // the NAME line, blank-padded; the driver

    // The highest slot each kind of table may use now, and whether the
    // tables grow when it is passed (the extended reading) or the reading
    // stops at the capacity (the root call).
    std::int32_t row_room = -2, col_room = -2, nz_room = -2, free_room = -2;
    bool growing{};

    // Rows 1..m, in ROWS order; ROWS fills all but b.
    Name* rowname{};
    std::int32_t* rowtype{};  // row_G, row_L or row_E
    std::int32_t* rowperm{};  // name index over rowname[1..m]
    double* b{};              // right-hand sides; RHS

    // Columns 1..n: slack (ROWS), structural (COLUMNS), split (BOUNDS).
    Name* colname{};  // a slack column bears its row's name
    // Two name indexes: slots 1..nslack over the slack names, slots
    // nslack+1..n over the structural names, numbered from 1 within them.
    std::int32_t* colperm{};
    std::int32_t* colstart{};  // first entry of each column; n+1 ends the last
    double* c{};               // costs; COLUMNS, negated for PROFIT at the finish
    double* lbounds{};         // BOUNDS; default 0
    double* ubounds{};         // BOUNDS, RANGES for slacks; default BIG
    // What a structural column came from, for the way back; only the
    // extended reading keeps it: col_plain, or the ColumnMark flags.
    std::uint8_t* colmark{};
    // Per column: the upper bound u of a column staged as u - y (its
    // entries and cost negated; BOUNDS with bounds standard), else 0. Only
    // the extended reading keeps it.
    double* colshift{};

    // Entries 1..nz, column after column, each column in row order.
    std::int32_t* rowind{};
    double* aval{};

    // Pairs (free column, its split column) as 1-based column numbers; BOUNDS.
    double* ifree{};

    // The names longer than 8 bytes that keys stand for (free format only).
    LongNames long_names;
    // The file the store was read from, which its result must not replace.
    FileIdentity source;
};

// Flags: an integer column (MARKER INTORG..INTEND, or a BV, UI or LI
// bound), a MARKER line's column, a semi-continuous column (an SC bound), a
// column staged as u - y (an MI bound with an upper bound u; u in colshift),
// a column an FR bound split.
enum ColumnMark : std::uint8_t {
    col_plain = 0,
    col_integer = 1,
    col_marker = 2,
    col_semicontinuous = 4,
    col_mirrored = 8,
    col_split = 16,
};

// The root call's store: the one the module's gateway hands to the writer.
extern LpModel root_store;

// The kinds of tables that grow together.
enum class Table { rows, columns, entries, free };

// Points the root call's store at the fixed tables.
void use_fixed_tables(LpModel& lp);
// Gives a store small tables of its own, which grow as it is filled.
bool use_growing_tables(LpModel& lp);
// Frees a store's own tables; the store is empty until it is filled again.
// The fixed tables stay as they are.
void release_tables(LpModel& lp);
// Frees the tables of a store of its own that the eight variables do not
// read (the names and their indexes, the row types, the column marks and
// shifts, the long names), for a host that keeps a finished store as its
// result once it has taken the way back; release_tables frees the rest.
void keep_variable_tables(LpModel& lp);

// Positions are 32-bit; two slots stay beyond the last.
inline constexpr std::int64_t last_slot = INT32_MAX - 2;

enum class Growth { fits, too_many, no_memory };

// Makes room for slot `slot` of the tables of that kind. Fixed tables never
// grow (too_many past their capacity); growing ones fail only when memory
// runs out or the slot is past last_slot.
Growth grow_table(LpModel& lp, Table table, std::int64_t slot);

// The words a message uses for a kind of table ("rows", "matrix entries").
const char* table_words(Table table);

// Asks for huge pages for the fixed tables' pages not yet touched; once a
// process, when a file is large.
void use_huge_pages();

}  // namespace lpstage
