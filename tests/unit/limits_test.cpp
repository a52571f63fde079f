// The capacities: 59,999 rows, 120,000 columns, 1,800,000 entries and 5,000
// free pairs are taken; one more of any stops the reading with its message.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lpstage/model.h"
#include "support.h"

using namespace testing_support;
using lpstage::lp;

namespace {

// "R" or "C" and a number, as an 8-character name field.
std::string name(char kind, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%07d", kind, number);
    return text;
}

struct Shape {
    int g_rows = 0;        // G rows R1.. (each with a slack column)
    int e_rows = 0;        // E rows after them
    int extra_rows = 0;    // N rows at the end of ROWS (they count while read)
    int columns = 0;       // structural columns C1..
    int per_column = 1;    // entries of each column, on consecutive rows
    int free = 0;          // FR bounds on C1, C2, ...
};

std::string generate(const Shape& s) {
    std::string text = "NAME          LIMITS\nROWS\n N  COST\n";
    const int rows = s.g_rows + s.e_rows;
    for (int i = 1; i <= rows; ++i) text += (i <= s.g_rows ? " G  " : " E  ") + name('R', i) + "\n";
    for (int i = 0; i < s.extra_rows; ++i) text += " N  X\n";
    text += "COLUMNS\n";
    int row = 0;
    for (int j = 1; j <= s.columns; ++j) {
        for (int e = 0; e < s.per_column; e += 2) {
            text += line("", name('C', j), name('R', row % rows + 1), "1",
                         e + 1 < s.per_column ? name('R', (row + 1) % rows + 1) : "", e + 1 < s.per_column ? "2" : "");
            row += 2;
        }
        row = 0;
    }
    text += "RHS\nBOUNDS\n";
    for (int j = 1; j <= s.free; ++j) text += line(" FR", "B", name('C', j));
    return text + "ENDATA\n";
}

Call run(const TempRoot& dir, const Shape& shape) {
    dir.write_input(generate(shape));
    return stage(dir.root);
}

void expect_stop(const Shape& shape, const std::string& message) {
    TempRoot dir;
    const Call call = run(dir, shape);
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(call.trail.find(message + "STATUS NONZERO"), std::string::npos) << call.trail;
    EXPECT_FALSE(exists(dir.output()));
}

TEST(Limits, Rows) {
    TempRoot dir;
    Shape shape;
    shape.e_rows = 59'999;
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.m, 59'999);
    shape.extra_rows = 1;  // an N line counts as well
    expect_stop(shape, " NAME done  rdmps : too many rows. ");
}

TEST(Limits, Columns) {
    TempRoot dir;
    Shape shape;
    shape.g_rows = 1;
    shape.columns = 119'999;  // and one slack column
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.n, 120'000);
    shape.columns = 120'000;
    expect_stop(shape, " ROWS done  rdmps : too many columns. limit = ");
}

TEST(Limits, Entries) {
    TempRoot dir;
    Shape shape;
    shape.e_rows = 2'000;
    shape.columns = 900;
    shape.per_column = 2'000;
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.nz, 1'800'000);
    shape.g_rows = 1;  // its slack entry is one more
    shape.e_rows = 1'999;
    expect_stop(shape, " ROWS done  rdmps : too many matrix entries. ");
}

TEST(Limits, FreePairs) {
    TempRoot dir;
    Shape shape;
    shape.e_rows = 1;
    shape.columns = 5'001;
    shape.free = 5'000;
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.nfree, 10'000);
    shape.free = 5'001;
    expect_stop(shape, " RANGES done  rdmps : too many free variables. ");
}

TEST(Limits, SplitColumnsCountAsColumns) {
    TempRoot dir;
    Shape shape;
    shape.e_rows = 1;
    shape.columns = 115'000;
    shape.free = 5'000;
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.n, 120'000);
    shape.columns = 115'001;
    expect_stop(shape, " RANGES done  rdmps : too many columns. limit = ");
}

TEST(Limits, CopiedEntriesCountAsEntries) {
    TempRoot dir;
    Shape shape;
    shape.e_rows = 2'000;
    shape.columns = 899;
    shape.per_column = 2'000;  // 1,798,000 entries
    shape.free = 1;            // copies 2,000 more
    EXPECT_EQ(run(dir, shape).status, 0);
    EXPECT_EQ(lp.nz, 1'800'000);
    shape.g_rows = 1;
    shape.e_rows = 1'999;
    expect_stop(shape, " RANGES done  rdmps : too many matrix entries. ");
}

}  // namespace
