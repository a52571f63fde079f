// Whole readings of small files: the trail, the record layout, the sections
// in their order, the stops and what they leave behind.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lpstage/model.h"
#include "lpstage/sections.h"
#include "model_view.h"
#include "support.h"

using namespace testing_support;
// The root call's store, which each reading here fills.
static lpstage::LpModel& lp = lpstage::root_store;

namespace {

// R1 is a G row, R2 an E row and R3 an L row, numbered 1 to 3. G and L rows get a slack column
// each, so the slack of R1 is column 1, that of R3 is column 2, and the first structural column of
// a test built on these rows is column 3.
const std::string rows3 = line(" N", "COST") + line(" G", "R1") + line(" E", "R2") + line(" L", "R3");

// Stages text and expects a successful reading.
Call staged(const TempRoot& dir, const std::string& text) {
    // The reading fills the shared store lp, so a test looks at lp after this returns and sees the
    // latest reading only. The status is expected, not asserted: a failed reading prints its trail
    // and the test goes on.
    dir.write_input(text);
    Call call = stage(dir.root);
    EXPECT_EQ(call.status, 0) << call.trail;
    return call;
}

TEST(Reading, PrintsEveryStepOnOneLine) {
    TempRoot dir;
    Call call = staged(dir, mps(rows3, line("", "X", "R1", "1")));
    EXPECT_EQ(call.trail, success_trail);
    EXPECT_TRUE(exists(dir.output()));
}

TEST(Reading, SkipsAndCountsLinesBeforeEachKeyword) {
    TempRoot dir;
    Call call = staged(dir, "* one\n* two\n" + mps(rows3, line("", "X", "R1", "1")));
    // rfind with position 0 matches at the very start only, so this checks a prefix: one message
    // for each of the two comment lines, then the NAME step.
    EXPECT_EQ(call.trail.rfind(" Did not find expected word  Did not find expected word  NAME done ", 0), 0u)
        << call.trail;
}

TEST(Reading, KeepsTheNameLineAsEightyColumns) {
    TempRoot dir;
    std::string text = mps(rows3, line("", "X", "R1", "1"));
    // The new first line has 14 + 70 + 4 = 88 characters. Eighty columns hold the first 14 and 66
    // of the x's, so the last four x's and TAIL must be gone.
    text.replace(0, text.find('\n'), "NAME          " + std::string(70, 'x') + "TAIL");
    staged(dir, text);
    // The length is passed explicitly, so the comparison covers all 80 columns, blanks included,
    // and needs no terminator behind them.
    EXPECT_EQ(std::string(lp.nameline, 80), "NAME          " + std::string(66, 'x'));
}

TEST(Reading, ReadsFieldsByColumnWhateverTheLineLength) {
    TempRoot dir;
    // A name of eight characters fills its field; a line cut short after its
    // first value still has a blank second entry. A name of ten characters
    // runs into the blank columns behind its field and stops the reading.
    const std::string rows = line(" N", "COST") + line(" E", "ROWNAME1") + line(" E", "R2");
    // Both rows are of kind E and get no slack column, so X is column 1 here. Its two records
    // carry the same name one after the other and make one column.
    const std::string columns = line("", "X", "ROWNAME1", "3") + line("", "X", "R2", "4");
    staged(dir, mps(rows, columns, line("", "RHS", "R2", "-2.5")));
    expect_stopped(mps(line(" N", "COST") + line(" E", "ROWNAME1XY"), columns),
                   " : columns 13-14 must be blank");
    EXPECT_EQ(column(1), (Entries{{1, 3}, {2, 4}}));
    EXPECT_EQ(lp.b[2], -2.5);
}

TEST(Reading, TakesLfCrLfMixedLineEndsAndALastLineWithoutEnd) {
    TempRoot lf, crlf;
    const std::string text =
        mps(rows3, line("", "X", "R1", "1") + line("", "Y", "R3", "2"), line("", "RHS", "R1", "7"));
    staged(lf, text);
    // The second text is the first with a CR put before every other line end, so one file mixes
    // both kinds.
    std::string mixed;
    bool odd = false;
    for (char ch : text) {
        // The assignment inside the condition is intended: odd flips at each line feed and at no
        // other character, since the left side is tested first. The first line end gets a CR, the
        // second none, the third one again.
        if (ch == '\n' && (odd = !odd)) mixed += '\r';
        mixed += ch;
    }
    mixed.pop_back();  // ENDATA without its line end
    staged(crlf, mixed);
    // The result files are compared because lp holds only the second of the two readings by now.
    EXPECT_EQ(read_file(lf.output()), read_file(crlf.output()));
}

TEST(Reading, TreatsACommentOnlyByAStarInColumnOne) {
    // " *" is a data line of ROWS: no kind, so the reading stops.
    expect_stopped(mps(line(" N", "COST") + " *  NOTE\n", ""), "data for row must start with N,G,L, or E");
    TempRoot dir;
    // Comment lines stand before the first keyword of COLUMNS data, behind the last row and behind
    // the last column record. Three rows stored means that none of them was taken for a row.
    staged(dir, mps("* first\n" + rows3 + "*\n", "* here too\n" + line("", "X", "R1", "1") + "*x\n"));
    EXPECT_EQ(lp.m, 3);
}

TEST(Reading, NeverReadsPastEndata) {
    TempRoot dir;
    // The bytes behind ENDATA include control characters and a malformed record. An unchanged
    // trail shows that they bring neither a message nor a stop.
    Call call = staged(dir, mps(rows3, line("", "X", "R1", "1")) + "garbage  x  y  1,5,5,5,5,5\n\x01\x02");
    EXPECT_EQ(call.trail, success_trail);
}

TEST(Reading, SkipsARangesSectionPlacedAfterBounds) {
    TempRoot dir;
    // The text is put together by hand because mps() takes the ranges before the bounds, and this
    // order is the point of the test.
    std::string text = "NAME\nROWS\n" + rows3 + "COLUMNS\n" + line("", "X", "R1", "1") + "RHS\n" +
                       "BOUNDS\n" + line(" UP", "BND", "X", "4") + "RANGES\n" + line("", "RNG", "R1", "2") +
                       "ENDATA\n";
    Call call = staged(dir, text);
    // Once BOUNDS is done only ENDATA is looked for. The RANGES line and its one record are two
    // lines passed over, hence two messages.
    EXPECT_NE(call.trail.find(
                  " BOUNDS done  Did not find expected word  Did not find expected word  reading done "),
              std::string::npos)
        << call.trail;
    EXPECT_EQ(lp.ubounds[1], lpstage::BIG);  // slack of R1: no range
    EXPECT_EQ(lp.ubounds[3], 4);
}

TEST(Reading, FindsBoundsOnlyRightBehindTheSectionBefore) {
    TempRoot dir;
    // The line behind RHS is XBOUNDS, which is not the keyword, so the BOUNDS step ends without
    // reading a record. The search for ENDATA then passes over XBOUNDS, BOUNDS and the UP record:
    // three messages, and X keeps its upper bound BIG.
    std::string text = "NAME\nROWS\n" + rows3 + "COLUMNS\n" + line("", "X", "R1", "1") + "RHS\n" +
                       "XBOUNDS\nBOUNDS\n" + line(" UP", "BND", "X", "4") + "ENDATA\n";
    Call call = staged(dir, text);
    EXPECT_NE(call.trail.find(" BOUNDS done  Did not find expected word  Did not find expected word "
                              " Did not find expected word  reading done "),
              std::string::npos)
        << call.trail;
    EXPECT_EQ(lp.ubounds[3], lpstage::BIG);
}

// ROWS -----------------------------------------------------------------------

TEST(Rows, TakesTheFirstKindLetterInCharacterTwoOrThree) {
    // The kind does not depend on which of the two characters comes first: N goes before L in "
    // LN", and G before E in " EG" and before L in " GL". Small letters do not count, and neither
    // does a code without any kind letter.
    struct Case {
        const char* code;
        int type;  // 0: no row stored, -1: the reading stops
    } cases[] = {{" G", 2},  {" L", 3}, {" E", 4},  {"  L", 3},  {" GL", 2}, {" LN", 0},
                 {" EG", 2}, {" N", 0}, {" g", -1}, {"   ", -1}, {" X", -1}};
    for (const auto& c : cases) {
        // COST comes first so that an objective exists whatever the second row turns out to be. A
        // second row of kind N is then a surplus one and is dropped, which gives m = 0.
        const std::string text = mps(line(" N", "COST") + line(c.code, "ROW"), line("", "X", "ROW", "1"));
        if (c.type < 0) {
            expect_stopped(text, "data for row must start with N,G,L, or E");
            continue;
        }
        TempRoot dir;
        staged(dir, text);
        EXPECT_EQ(lp.m, c.type ? 1 : 0) << c.code;
        // With no row stored, slot 1 of rowtype describes nothing in this model, so it is looked
        // at only for a stored row.
        if (c.type) {
            EXPECT_EQ(lp.rowtype[1], c.type) << c.code;
        }
    }
}

TEST(Rows, GivesGAndLRowsSlackColumnsInRowOrder) {
    TempRoot dir;
    // A G row gets the slack entry -1, an L row +1 and an E row none. R2 is the E row, so the
    // slacks belong to rows 1 and 3, and X follows as column 3.
    staged(dir, mps(rows3, line("", "X", "R2", "1")));
    EXPECT_EQ(lp.m, 3);
    EXPECT_EQ(lp.nslack, 2);
    EXPECT_EQ(column(1), (Entries{{1, -1}}));
    EXPECT_EQ(column(2), (Entries{{3, 1}}));
    EXPECT_EQ(column(3), (Entries{{2, 1}}));
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(lp.c[j], 0);
        EXPECT_EQ(lp.lbounds[j], 0);
        EXPECT_EQ(lp.ubounds[j], lpstage::BIG);
    }
}

TEST(Rows, KeepsTheFirstNRowAndDropsTheOthers) {
    TempRoot dir;
    // The 5 given for OTHER must go nowhere: neither into the matrix nor into the cost, which
    // comes from the COST entry of the second record.
    staged(dir, mps(line(" N", "COST") + line(" N", "OTHER") + line(" E", "R1"),
                    line("", "X", "OTHER", "5", "R1", "2") + line("", "X", "COST", "3")));
    EXPECT_EQ(lp.m, 1);
    EXPECT_EQ(column(1), (Entries{{1, 2}}));
    EXPECT_EQ(lp.c[1], 3);
}

TEST(Rows, StopsWithoutAnObjectiveRow) {
    expect_stopped(mps(line(" E", "R1"), ""), " No rows are kind N  Exactly one such row is required ");
    // A blank objective name counts as none; later N rows are dropped.
    expect_stopped(mps(line(" N", "") + line(" N", "COST") + line(" E", "R1"), ""),
                   " No rows are kind N  Exactly one such row is required ");
}

TEST(Rows, ReportsDuplicateNamesAndGoesOn) {
    TempRoot dir;
    // R1 stands three times among the rows. Three equal names give two messages, one for each
    // repetition, and the repeated rows are still stored: 3 + 2 = 5.
    Call call = staged(dir, mps(rows3 + line(" E", "R1") + line(" E", "R1"), ""));
    EXPECT_NE(call.trail.find(" NAME done  sort : duplicate entry  sort : duplicate entry  ROWS done "),
              std::string::npos);
    EXPECT_EQ(lp.m, 5);
}

TEST(Rows, AnOnlyObjectiveRowGivesAnEmptyMatrix) {
    TempRoot dir;
    // R1 is not declared, so its entries in COLUMNS and RHS are ignored. X and Y still count as
    // columns, which leaves a matrix of no rows, two columns and no entries.
    staged(dir, mps(line(" N", "COST"), line("", "X", "COST", "2", "R1", "3") + line("", "Y", "R1", "1"),
                    line("", "RHS", "R1", "1")));
    EXPECT_EQ(lp.m, 0);
    EXPECT_EQ(lp.n, 2);
    EXPECT_EQ(lp.nz, 0);
    EXPECT_EQ(lp.c[1], 2);
}

// COLUMNS ----------------------------------------------------------------------

TEST(Columns, StoresEveryColumnInRowOrder) {
    TempRoot dir;
    const std::string rows =
        line(" N", "COST") + line(" E", "R1") + line(" E", "R2") + line(" E", "R3") + line(" E", "R4");
    // Column A gives row 4 before row 1, so the stored order can only come from sorting. All rows
    // are of kind E, which makes A and B columns 1 and 2.
    Call call =
        staged(dir, mps(rows, line("", "A", "R4", "1", "R1", "2") + line("", "B", "R2", "3", "R3", "4")));
    EXPECT_EQ(call.trail, success_trail);  // no duplicate message
    EXPECT_EQ(column(1), (Entries{{1, 2}, {4, 1}}));
    EXPECT_EQ(column(2), (Entries{{2, 3}, {3, 4}}));
}

TEST(Columns, WritesARowGivenTwiceAsOneSummedEntry) {
    TempRoot dir;
    const std::string rows = line(" N", "COST") + line(" E", "R1") + line(" E", "R2");
    // Column A collects (2, 1), (2, 2) and (1, 4) over two records. Sorted and summed that is row
    // 1 with 4 and row 2 with 1 + 2 = 3. In B the two values cancel to 0.
    Call call = staged(dir, mps(rows, line("", "A", "R2", "1", "R2", "2") + line("", "A", "R1", "4") +
                                          line("", "B", "R1", "-1.5", "R1", "1.5")));
    EXPECT_NE(call.trail.find(" srtcol : duplicate entries for column "), std::string::npos);
    EXPECT_EQ(column(1), (Entries{{1, 4}, {2, 3}}));
    EXPECT_EQ(column(2), (Entries{{1, 0}}));  // a zero sum stays an entry
    const auto vars = read_mat(dir.output());
    // The file counts rows from 0: A has rows 0 and 1, B has row 0. The column starts 0, 2, 3 show
    // that the summed entries take one place each, including the zero of B.
    EXPECT_EQ(var(vars, "A").ir, (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(var(vars, "A").jc, (std::vector<std::uint32_t>{0, 2, 3}));
}

TEST(Columns, TakesTheObjectiveEntryAsCostTheLastOneHolding) {
    TempRoot dir;
    // The objective row is not a matrix row: its entries set the cost, where 2 overwrites 1
    // instead of adding to it, as matrix entries would. Only the R2 entry reaches column 3.
    staged(dir, mps(rows3, line("", "X", "COST", "1", "COST", "2") + line("", "X", "R2", "5")));
    EXPECT_EQ(lp.c[3], 2);
    EXPECT_EQ(column(3), (Entries{{2, 5}}));
}

TEST(Columns, IgnoresEntriesOfRowsNotStored) {
    TempRoot dir;
    // FREE is a second N row and was dropped, NOWHERE was never declared. X loses both entries but
    // remains as an empty column 3 with the usual bounds, and Y comes behind it as column 4.
    staged(dir, mps(rows3 + line(" N", "FREE"),
                    line("", "X", "FREE", "1", "NOWHERE", "2") + line("", "Y", "R1", "3")));
    EXPECT_EQ(lp.n, 4);
    EXPECT_EQ(column(3), Entries{});
    EXPECT_EQ(lp.ubounds[3], lpstage::BIG);
    EXPECT_EQ(column(4), (Entries{{1, 3}}));
}

TEST(Columns, MakesTwoColumnsOfARunSplitByAnother) {
    TempRoot dir;
    // A change of name ends a column, and a later record with the earlier name does not reopen it.
    // Two slacks and X, Y, X give n = 5; the repeated name is reported only when the names are
    // sorted, just before COLUMNS is done.
    Call call = staged(
        dir, mps(rows3, line("", "X", "R1", "1") + line("", "Y", "R1", "2") + line("", "X", "R2", "3")));
    EXPECT_EQ(lp.n, 5);
    EXPECT_NE(call.trail.find(" sort : duplicate entry  COLUMNS done "), std::string::npos) << call.trail;
}

TEST(Columns, AStructuralColumnMayShareTheNameOfARow) {
    TempRoot dir;
    // The duplicate check does not mix row names with structural names, so a column called R1
    // beside a row R1 brings no message.
    Call call = staged(dir, mps(rows3, line("", "R1", "R1", "1")));
    EXPECT_EQ(call.trail, success_trail);
}

TEST(Columns, AnEmptyLineStartsAColumnWithABlankName) {
    TempRoot dir;
    staged(dir, mps(rows3, line("", "X", "R1", "1") + "\n" + line("", "X", "R2", "2")));
    EXPECT_EQ(lp.n, 5);  // X, blank, X
    EXPECT_EQ(column(4), Entries{});
    EXPECT_EQ(column(5), (Entries{{2, 2}}));
}

TEST(Columns, AFirstRecordWithABlankNameStartsItsOwnColumn) {
    // An empty line and a blank-named record right after COLUMNS: the entry
    // goes into a new structural column, never into a slack column.
    TempRoot dir;
    std::string columns = "\n";
    // The empty line and the record without a name agree in their blank name, so they make one
    // column together, column 3. X is the fourth, behind the two slacks.
    columns += line("", "", "R2", "7") + line("", "X", "R1", "1");
    staged(dir, mps(rows3, columns));
    EXPECT_EQ(lp.n, 4);
    EXPECT_EQ(column(1), (Entries{{1, -1}}));
    EXPECT_EQ(column(2), (Entries{{3, 1}}));
    EXPECT_EQ(column(3), (Entries{{2, 7}}));
    EXPECT_EQ(column(4), (Entries{{1, 1}}));
}

TEST(Columns, SortsALastColumnWhoseNameTheClosingLineCarries) {
    TempRoot dir;
    std::string text = mps(rows3, line("", "X", "R3", "1", "R1", "2"));
    // The X of the new line stands in column 5, where a record has its name. The closing line thus
    // seems to carry on column X, so a change of name alone cannot be what finishes the last
    // column. Its rows, given as 3 and 1, must be sorted all the same.
    text.replace(text.find("RHS\n"), 4, "RHS X\n");
    staged(dir, text);
    EXPECT_EQ(column(3), (Entries{{1, 2}, {3, 1}}));
}

TEST(Columns, MayHaveNoStructuralColumns) {
    TempRoot dir;
    staged(dir, mps(rows3, ""));
    EXPECT_EQ(lp.n, 2);
    EXPECT_EQ(lp.nz, 2);
}

// RHS and RANGES -----------------------------------------------------------------

TEST(Rhs, SetsTheLastValueGivenAndIgnoresOtherNames) {
    TempRoot dir;
    // The names RHS1 and RHS2 do not separate two sets: all records write to the same b, the later
    // over the earlier. R1 goes 1, 3; R2 goes 2, 4, 5; R3 is never given and stays 0.
    staged(dir, mps(rows3, line("", "X", "R1", "1"),
                    line("", "RHS1", "R1", "1", "R2", "2") + line("", "RHS1", "COST", "9", "NOWHERE", "9") +
                        line("", "RHS2", "R1", "3") + line("", "RHS2", "R2", "4", "R2", "5")));
    EXPECT_EQ(lp.b[1], 3);
    EXPECT_EQ(lp.b[2], 5);
    EXPECT_EQ(lp.b[3], 0);
}

TEST(Rhs, LeavesNothingOfALargerEarlierReading) {
    TempRoot big, small;
    // This reading leaves b[3] = 8 and a split free column in the store. The smaller model that
    // follows sets neither, so whatever shows up there would be left over.
    staged(big, mps(rows3, line("", "X", "R1", "1") + line("", "Y", "R2", "1"), line("", "RHS", "R3", "8"),
                    "", line(" FR", "BND", "X")));
    staged(small, mps(rows3, line("", "X", "R1", "1"), line("", "RHS", "R1", "2")));
    EXPECT_EQ(lp.b[3], 0);
    EXPECT_EQ(lp.nfree, 0);
    const auto vars = read_mat(small.output());
    EXPECT_EQ(var(vars, "b").values, (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(var(vars, "c").values.size(), 3u);
    EXPECT_EQ(var(vars, "ifree").rows, 0u);
}

TEST(Ranges, BoundsTheSlackOfGAndLRowsByTheAbsoluteValue) {
    TempRoot dir;
    // A range goes to the upper bound of the row's slack column, so R3 is checked at index 2, not
    // 3. R1 gets |-4| = 4, and for R3 the later 2.5 replaces the 0.
    staged(dir, mps(rows3, line("", "X", "R1", "1"), "",
                    line("", "RNG", "R1", "-4", "R3", "0") + line("", "RNG", "NOWHERE", "1", "R3", "2.5")));
    EXPECT_EQ(lp.ubounds[1], 4);
    EXPECT_EQ(lp.ubounds[2], 2.5);
}

TEST(Ranges, StopsOnARangeForAnEqualityRow) {
    // The first entry of the record is a valid range for the G row R1; the stop comes from the
    // second, for the E row R2. The trail therefore ends before RANGES is done.
    expect_stopped(mps(rows3, line("", "X", "R1", "1"), "", line("", "RNG", "R1", "1", "R2", "1")),
                   " RHS done  rdmps : no ranges allowed for krow STATUS NONZERO");
}

// BOUNDS ---------------------------------------------------------------------------

const std::string rows_gel =
    line(" N", "COST") + line(" G", "R1") + line(" G", "R2") + line(" L", "R3") + line(" E", "R4");
// With the rows above, the slacks of R1, R2 and R3 take columns 1 to 3, so C1 to C4 are columns 4
// to 7. C2 is spread over two records and has an entry in the E row.
const std::string four_columns = line("", "C1", "COST", "1", "R1", "1") +
                                 line("", "C2", "COST", "2", "R1", "2") + line("", "C2", "R4", "3") +
                                 line("", "C3", "R2", "4") + line("", "C4", "R3", "5");

TEST(Bounds, SplitsAFreeColumnIntoANegatedCopyBehindAllColumns) {
    TempRoot dir;
    // A free variable is written as the difference of two that are not negative. C2 is column 5;
    // its copy, column 8, has entries and cost with the opposite sign and the bounds 0 and BIG.
    // ifree holds the pair, column then copy, counted from 1.
    staged(dir, mps(rows_gel, four_columns, "", "", line(" FR", "BND", "C2")));
    EXPECT_EQ(lp.n, 8);
    EXPECT_EQ(lp.nfree, 2);
    EXPECT_EQ(lp.ifree[1], 5);
    EXPECT_EQ(lp.ifree[2], 8);
    EXPECT_EQ(column(8), (Entries{{1, -2}, {4, -3}}));
    EXPECT_EQ(lp.c[8], -2);
    EXPECT_EQ(lp.lbounds[8], 0);
    EXPECT_EQ(lp.ubounds[8], lpstage::BIG);
    EXPECT_EQ(column(5), (Entries{{1, 2}, {4, 3}}));  // the free column stays
    const auto vars = read_mat(dir.output());
    EXPECT_EQ(var(vars, "ifree").values, (std::vector<double>{5, 8}));
    EXPECT_EQ(var(vars, "A").cols, 8u);
}

TEST(Bounds, SplitsTheLastColumnAndEmptyColumnsAndTwiceTheSame) {
    TempRoot dir;
    // Three slacks and five columns make 8, and each FR record adds one more, up to 11. The second
    // FR for C4 is not recognised as a repetition: it copies column 7 again.
    staged(dir, mps(rows_gel, four_columns + line("", "C5", "COST", "0"), "", "",
                    line(" FR", "BND", "C4") + line(" FR", "BND", "C5") + line(" FR", "BND", "C4")));
    // C4 is column 7, C5 (no entries) column 8.
    EXPECT_EQ(lp.n, 11);
    EXPECT_EQ(column(9), (Entries{{3, -5}}));
    EXPECT_EQ(column(10), Entries{});
    EXPECT_EQ(column(11), (Entries{{3, -5}}));
    // C5 has the cost 0, whose negation is -0.0. An ordinary comparison takes both zeros as equal,
    // so the bits are compared.
    EXPECT_TRUE(same_bits(lp.c[10], -0.0));
    EXPECT_EQ((std::vector<double>(lp.ifree + 1, lp.ifree + 7)), (std::vector<double>{7, 9, 8, 10, 7, 11}));
}

TEST(Bounds, SetsBoundsAsWrittenInFileOrder) {
    TempRoot dir;
    // Each record acts on its own, whatever bound set it names. For C2, LO 1 is overwritten by FX
    // 6, which sets both bounds; for C3 the later LO -2 replaces 2.
    staged(dir,
           mps(rows_gel, four_columns, "", "",
               line(" UP", "B1", "C1", "-3") + line(" LO", "B1", "C2", "1") + line(" FX", "B2", "C2", "6") +
                   line(" LO", "B2", "C3", "2") + line(" LO", "B3", "C3", "-2") +
                   line(" LO", "B3", "C4", "7") + line(" FR", "B3", "C4")));
    EXPECT_EQ(lp.lbounds[4], 0);  // a negative UP leaves the lower bound
    EXPECT_EQ(lp.ubounds[4], -3);
    EXPECT_EQ(lp.lbounds[5], 6);
    EXPECT_EQ(lp.ubounds[5], 6);
    EXPECT_EQ(lp.lbounds[6], -2);
    EXPECT_EQ(lp.lbounds[7], 7);  // LO then FR: the column keeps its bound
    EXPECT_EQ(lp.lbounds[8], 0);
}

TEST(Bounds, ReportsAndIgnoresOtherTypes) {
    const std::string message = " rdmps: expected bounds type LO,UP,FX,FR              bounds ignored";
    // The message contains a long run of blanks that is easy to mistype; its length is checked
    // first, before the trail is compared with it.
    ASSERT_EQ(message.size(), 68u);
    TempRoot dir;
    Call call = staged(dir, mps(rows_gel, four_columns, "", "",
                                line(" MI", "B", "C1") + line(" PL", "B", "C1") + line(" BV", "B", "C1") +
                                    line(" lo", "B", "C1", "5") + line(" MI", "B", "NOWHERE") + "\n"));
    // Five records have a type that is not known, among them one in small letters and one for a
    // column that does not exist, and the sixth is the empty line. The type is thus judged before
    // the column is looked up.
    std::string six;
    for (int i = 0; i < 6; ++i) six += message;
    EXPECT_NE(call.trail.find(" RANGES done " + six + " BOUNDS done "), std::string::npos) << call.trail;
    EXPECT_EQ(lp.lbounds[4], 0);
    EXPECT_EQ(lp.n, 7);
}

TEST(Bounds, FindsOnlyStructuralColumnsSilently) {
    TempRoot dir;
    // None of the four names is a structural column: two are rows, one is blank and one is
    // unknown. The slack of R1 keeps its bound, and n = 7 shows that FR for R4 split nothing.
    Call call = staged(dir, mps(rows_gel, four_columns, "", "",
                                line(" UP", "B", "R1", "1") + line(" FR", "B", "R4") +
                                    line(" LO", "B", "", "1") + line(" UP", "B", "NOWHERE", "1")));
    EXPECT_EQ(call.trail, success_trail);
    EXPECT_EQ(lp.ubounds[1], lpstage::BIG);
    EXPECT_EQ(lp.n, 7);
}

// Finishing --------------------------------------------------------------------

TEST(Finish, APROFITObjectiveChangesTheSignOfEveryCost) {
    // Only the exact name PROFIT in capitals counts; a longer name that contains it does not.
    struct Case {
        const char* objective;
        bool negated;
    } cases[] = {{"PROFIT", true}, {"profit", false}, {"PROFITS", false}, {"XPROFIT", false}};
    for (const auto& c : cases) {
        TempRoot dir;
        staged(dir, mps(line(" N", c.objective) + line(" G", "R1") + line(" E", "R2"),
                        line("", "X", c.objective, "3", "R1", "1") + line("", "Y", "R2", "1"), "", "",
                        line(" FR", "B", "X")));
        const double sign = c.negated ? -1 : 1;
        // Columns are the slack of R1, X, Y and the copy of X. Under PROFIT the costs 0, 3, 0, -3
        // become -0.0, -3, -0.0, 3, so even zero costs change their sign bit, which only same_bits
        // can tell.
        EXPECT_TRUE(same_bits(lp.c[1], sign * 0.0)) << c.objective;  // the slack's cost
        EXPECT_EQ(lp.c[2], sign * 3) << c.objective;
        EXPECT_TRUE(same_bits(lp.c[3], sign * 0.0)) << c.objective;
        EXPECT_EQ(lp.c[4], sign * -3) << c.objective;  // split column
    }
}

TEST(Finish, LeavesZeroBasedIndicesWithTheEndMarker) {
    TempRoot dir;
    staged(dir, mps(rows_gel, four_columns, "", "", line(" FR", "BND", "C3")));
    // The arrays are still used from slot 1 on, but the values in them count from 0: the first
    // column starts at 0, the slot behind the last column holds nz, and rows run from 0 to m - 1.
    EXPECT_EQ(lp.colstart[1], 0);
    EXPECT_EQ(lp.colstart[lp.n + 1], lp.nz);
    for (int k = 1; k <= lp.nz; ++k) {
        EXPECT_GE(lp.rowind[k], 0);
        EXPECT_LT(lp.rowind[k], lp.m);
    }
}

}  // namespace

namespace {

// Lines of every length around the columns a record reads, in place or
// copied: each line of a model of several 1 MiB blocks gets a random line
// end (LF or CR LF) and random text behind column 61 (blanks, or blanks and
// letters out to column 100). The reading must not see any of it.
TEST(Reading, ReadsEveryLineAlikeWhateverItsLengthEndAndPlaceInTheBlocks) {
    const auto numbered = [](char letter, int number) {
        return std::string(1, letter).append(std::to_string(number));
    };
    std::string rows = line(" N", "COST"), columns;
    for (int i = 1; i <= 200; ++i) rows += line(i % 3 ? " L" : " E", numbered('R', i));
    // Every seventh column has one entry and so a shorter line; the others have a matrix entry and
    // a cost. Rows repeat in turn, for example j = 200 goes to R1 and j = 201 to R2.
    for (int j = 1; j <= 30000; ++j) {
        const std::string name = numbered('C', j), row = numbered('R', j % 200 + 1);
        columns +=
            j % 7 ? line("", name, row, std::to_string(j % 13 + 0.5), "COST", std::to_string(-(j % 9) - 1))
                  : line("", name, row, "2");
    }
    const std::string text = mps(rows, columns, line("", "RHS", "R5", "3"));
    // The seed is fixed, so each run builds the same varied text and a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> extra(0, 39), coin(0, 3);
    std::string varied;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        std::string one = text.substr(begin, end - begin);
        if (begin > 0 && one[0] == ' ') {  // a data record: nothing behind column 61 counts
            // The line is never shortened: it is padded to at least 61 columns, at most 100 by
            // this step. Anything appended next therefore starts in column 62 or later, behind the
            // last column a record reads.
            one.resize(std::max<std::size_t>(one.size(), 61 + static_cast<std::size_t>(extra(rng))), ' ');
            if (coin(rng) == 0) one += "behind";
        }
        varied += one + (coin(rng) ? "\n" : "\r\n");
    }
    // 2u << 20 is 2 MiB, so the text reaches into a third block and lines fall across block ends;
    // a smaller model would miss that case.
    ASSERT_GT(varied.size(), 2u << 20);
    TempRoot plain, other;
    const Call expected = staged(plain, text);
    const Call call = staged(other, varied);
    EXPECT_EQ(call.trail, expected.trail);
    EXPECT_EQ(read_file(other.output()), read_file(plain.output()));
}

}  // namespace
