// The model store: one linear program in equality form, in fixed tables that
// live as long as the module. Tables are 1-based while reading (slot 0 unused);
// rowind and colstart become 0-based when a reading is finished.
#pragma once

#include <cstdint>

namespace lpstage {

// A name: the 8 bytes of its field as one big-endian number, so that
// comparing numbers compares the names byte by byte as unsigned values.
using Name = std::uint64_t;

inline constexpr Name name_of(const char* field) {
    Name key = 0;
    for (int i = 0; i < 8; ++i) key = key << 8 | static_cast<unsigned char>(field[i]);
    return key;
}

inline constexpr Name blank_name = name_of("        ");

inline constexpr std::int32_t max_rows = 59'999;      // stored constraint rows
inline constexpr std::int32_t max_cols = 120'000;     // slack, structural and split
inline constexpr std::int32_t max_nz = 1'800'000;     // matrix entries
inline constexpr std::int32_t max_free = 10'000;      // slots of ifree (pairs * 2)
inline constexpr double BIG = 1e32;                   // an infinite upper bound

enum RowType : std::int32_t { row_G = 2, row_L = 3, row_E = 4 };

struct LpModel {
    std::int32_t m, n, nz, nslack, ncolx, nfree;
    Name objname;
    bool objfound;
    char nameline[80];

    // Rows 1..m, in ROWS order.
    Name rowname[max_rows + 2];
    std::int32_t rowtype[max_rows + 2];
    std::int32_t rowperm[max_rows + 2];
    double b[max_rows + 2];

    // Columns 1..n: slack, structural, split. colstart has the end marker n+1.
    Name colname[max_cols + 1];
    std::int32_t colperm[max_cols + 1];
    std::int32_t colstart[max_cols + 2];
    double c[max_cols + 1];
    double lbounds[max_cols + 1];
    double ubounds[max_cols + 1];

    // Entries 1..nz, column after column.
    std::int32_t rowind[max_nz + 1];
    double aval[max_nz + 1];

    // Pairs (free column, its split column) as 1-based column numbers.
    double ifree[max_free + 1];

    // COLUMNS working state.
    Name curcol;
    std::int32_t lastrow;
    bool unsorted;
};

extern LpModel lp;

// Asks for huge pages for the store's pages not yet touched; once a process.
void use_huge_pages();

}  // namespace lpstage
