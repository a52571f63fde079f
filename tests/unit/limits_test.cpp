// The capacities: 59,999 rows, 120,000 columns, 1,800,000 entries and 5,000
// free pairs are taken; one more of any stops the reading with its message.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lpstage/model.h"
#include "support.h"

using namespace testing_support;
// The root call's store, which each reading here fills.
static lpstage::LpModel& lp = lpstage::root_store;

namespace {

// "R" or "C" and a number, as an 8-character name field.
std::string name(char kind, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%07d", kind, number);
    return text;
}

struct Shape {
    int g_rows = 0;      // G rows R1.. (each with a slack column)
    int e_rows = 0;      // E rows after them
    int extra_rows = 0;  // N rows at the end of ROWS (they count while read)
    int columns = 0;     // structural columns C1..
    int per_column = 1;  // entries of each column, on consecutive rows
    int free = 0;        // FR bounds on C1, C2, ...
};

std::string generate(const Shape& s) {
    std::string text = "NAME          LIMITS\nROWS\n N  COST\n";
    const int rows = s.g_rows + s.e_rows;
    for (int i = 1; i <= rows; ++i) text += (i <= s.g_rows ? " G  " : " E  ") + name('R', i) + "\n";
    for (int i = 0; i < s.extra_rows; ++i) text += " N  X\n";
    text += "COLUMNS\n";
    for (int j = 1; j <= s.columns; ++j) {
        for (int e = 0, row = 0; e < s.per_column; e += 2, row += 2) {
            text += line("", name('C', j), name('R', row % rows + 1), "1",
                         e + 1 < s.per_column ? name('R', (row + 1) % rows + 1) : "",
                         e + 1 < s.per_column ? "2" : "");
        }
    }
    text += "RHS\nBOUNDS\n";
    for (int j = 1; j <= s.free; ++j) text += line(" FR", "B", name('C', j));
    return text + "ENDATA\n";
}

Call run(const TempRoot& dir, const Shape& shape) {
    dir.write_input(generate(shape));
    return stage(dir.root);
}

// Each capacity: a file that uses it exactly is taken, and the same file with
// one more row, column, entry or pair stops with the limit's message.
struct Edge {
    const char* what;
    Shape at_capacity;
    std::int32_t (*used)();
    std::int32_t capacity;
    Shape one_more;
    const char* message;
};

TEST(Limits, EachCapacityIsTakenAndOneMoreStops) {
    const Edge edges[] = {
        // An N line counts against the row limit while it is read.
        {"rows", Shape{.e_rows = 59'999}, [] { return lp.m; }, 59'999,
         Shape{.e_rows = 59'999, .extra_rows = 1}, " NAME done  rdmps : too many rows. "},
        // The slack column of the G row counts as a column.
        {"columns", Shape{.g_rows = 1, .columns = 119'999}, [] { return lp.n; }, 120'000,
         Shape{.g_rows = 1, .columns = 120'000}, " ROWS done  rdmps : too many columns. limit = "},
        // The slack entry of the G row counts as an entry.
        {"entries", Shape{.e_rows = 2'000, .columns = 900, .per_column = 2'000}, [] { return lp.nz; },
         1'800'000, Shape{.g_rows = 1, .e_rows = 1'999, .columns = 900, .per_column = 2'000},
         " ROWS done  rdmps : too many matrix entries. "},
        {"free pairs", Shape{.e_rows = 1, .columns = 5'001, .free = 5'000}, [] { return lp.nfree; }, 10'000,
         Shape{.e_rows = 1, .columns = 5'001, .free = 5'001},
         " RANGES done  rdmps : too many free variables. "},
        {"split columns", Shape{.e_rows = 1, .columns = 115'000, .free = 5'000}, [] { return lp.n; }, 120'000,
         Shape{.e_rows = 1, .columns = 115'001, .free = 5'000},
         " RANGES done  rdmps : too many columns. limit = "},
        // 1,798,000 entries, and the split copies 2,000 more.
        {"copied entries", Shape{.e_rows = 2'000, .columns = 899, .per_column = 2'000, .free = 1},
         [] { return lp.nz; }, 1'800'000,
         Shape{.g_rows = 1, .e_rows = 1'999, .columns = 899, .per_column = 2'000, .free = 1},
         " RANGES done  rdmps : too many matrix entries. "},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.what);
        TempRoot dir;
        EXPECT_EQ(run(dir, edge.at_capacity).status, 0) << edge.what;
        EXPECT_EQ(edge.used(), edge.capacity) << edge.what;
        expect_stopped(generate(edge.one_more), std::string(edge.message).append("STATUS NONZERO"));
    }
}

}  // namespace
