// The blank columns between the fields of a data record: text there stops
// the reading, since the fixed columns would misread it without a word.

#include <gtest/gtest.h>

#include <string>

#include "support.h"

using namespace testing_support;

namespace {

const int gap_columns[] = {4, 13, 14, 23, 24, 37, 38, 39, 48, 49};

const char* columns_named(int column) {
    switch (column) {
    case 4: return "column 4";
    case 13:
    case 14: return "columns 13-14";
    case 23:
    case 24: return "columns 23-24";
    case 37:
    case 38:
    case 39: return "columns 37-39";
    default: return "columns 48-49";
    }
}

// A data line without its line end, blank-padded to 61 columns.
std::string padded(std::string record) {
    record.pop_back();
    record.resize(61, ' ');
    return record;
}

// The data line with `ch` in `column`.
std::string marked(const std::string& record, int column, char ch) {
    std::string out = padded(record);
    out[column - 1] = ch;
    return out + "\n";
}

struct Records {
    std::string rows = line(" G", "R1"), columns = line("", "X", "R1", "1", "R2", "2"),
                rhs = line("", "RHS", "R1", "2", "R2", "3"), ranges = line("", "RNG", "R1", "4", "R2", "5"),
                bounds = line(" UP", "BND", "X", "4");
    std::string text() const {
        return mps(line(" N", "COST") + rows + line(" L", "R2"), columns, rhs, ranges, bounds);
    }
};

std::string gap_message(int line_number, const std::string& columns) {
    return " rdmps : line " + std::to_string(line_number) + " of {file} : " + columns +
           " must be blank in fixed-format MPS (is this free-format MPS?) STATUS NONZERO";
}

TEST(GapColumns, TextInAnyGapOfAnySectionStops) {
    const struct {
        const char* section;
        std::string Records::*record;
        int line_number;
    } sections[] = {
        {"ROWS", &Records::rows, 4},      {"COLUMNS", &Records::columns, 7}, {"RHS", &Records::rhs, 9},
        {"RANGES", &Records::ranges, 11}, {"BOUNDS", &Records::bounds, 13},
    };
    for (const auto& s : sections)
        for (int column : gap_columns)
            for (char ch : {'x', '\t'}) {
                Records records;
                records.*s.record = marked(records.*s.record, column, ch);
                SCOPED_TRACE(std::string(s.section) + " column " + std::to_string(column));
                expect_stopped(records.text(), gap_message(s.line_number, columns_named(column)));
            }
}

TEST(GapColumns, LinesThatAreNoDataRecordsMayHoldAnything) {
    const Staged clean = stage_text(Records{}.text());
    ASSERT_EQ(clean.status, 0) << clean.trail;
    // Text behind column 61 of a record of each section.
    Records records;
    for (std::string* record :
         {&records.rows, &records.columns, &records.rhs, &records.ranges, &records.bounds})
        *record = padded(*record) + " behind column 61: x x x x\n";
    std::string text =
        "skipped on the way to NAME: x x x x x x x x x x x x x x x x x x x x x x x x\n" + records.text();
    // Keyword lines with text in every gap column and nowhere else, so that
    // one read as a record still holds blank number fields; and before each,
    // a comment line holding the same.
    std::string in_gaps(61, ' ');
    for (int column : gap_columns) in_gaps[column - 1] = 'x';
    for (const std::string word : {"ROWS", "COLUMNS", "RHS", "RANGES", "BOUNDS", "ENDATA"}) {
        const std::size_t at = text.find("\n" + word + "\n") + 1;
        text.replace(at, word.size(), word + in_gaps.substr(word.size()));
        if (word != "ROWS") text.insert(at, "*" + in_gaps + "\n");
    }
    const Staged staged = stage_text(text);
    EXPECT_EQ(staged.trail, " Did not find expected word " + clean.trail);
    EXPECT_TRUE(staged.mat == clean.mat) << "the MAT-files differ";
}

TEST(GapColumns, FreeFormatAndSpilledFieldsStop) {
    const std::string rows = line(" N", "COST") + line(" G", "R1");
    std::string left_spill = line("", "X", "R1");
    left_spill.pop_back();
    left_spill.resize(22, ' ');
    left_spill += "-1.2345678901234\n";  // from column 23 to 38
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"afiro in free format", read_file(LPSTAGE_FIXTURES "/free/afiro.mps"), gap_message(3, "column 4")},
        {"a number running past its field", mps(rows, line("", "X", "R1", "1.2345678901234")),
         gap_message(6, "columns 37-39")},
        {"a number starting before its field", mps(rows, left_spill), gap_message(6, "columns 23-24")},
        {"a third name of nine characters", mps(rows, line("", "X", "R1", "1", "COSTWORTH", "2")),
         gap_message(6, "columns 48-49")},
        {"a second name of ten characters", mps(rows, line("", "X", "R1LONGNAME", "1")),
         gap_message(6, "columns 23-24")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_stopped(c.text, c.message);
    }
}

}  // namespace

namespace {

// A record indented with a TAB is no fixed-format record, in any section:
// read by its columns it would end the section and be lost without a word.
TEST(GapColumns, ATabIndentedRecordStops) {
    const std::string rows = line(" N", "COST") + line(" G", "R1");
    const std::string columns = line("", "X", "R1", "1");
    const std::string rhs = line("", "RHS", "R1", "2");
    const struct {
        const char* what;
        std::string text;
        int line_number;
    } cases[] = {
        {"ROWS", mps(rows + "\tL R2\n", columns, rhs), 5},
        {"COLUMNS", mps(rows, columns + "\tX\tR1\t1\n", rhs), 7},
        {"RHS", mps(rows, columns, "\tRHS R1 2\n"), 8},
        {"BOUNDS", mps(rows, columns, rhs, "", "\tUP BND X 4\n"), 10},
        {"fields past TABs and blanks", mps(rows, columns, rhs + "\t \t x 1\n"), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_stopped(c.text, " rdmps : line " + std::to_string(c.line_number) +
                                   " of {file} : a TAB in column 1: not fixed-format MPS STATUS NONZERO");
    }
    // A TAB line of one word or none is no record: it ends its section and
    // is skipped, as it always was.
    for (const char* stray : {"\tskipped\n", "\t \t\n", "\t\n"}) {
        SCOPED_TRACE(stray);
        const Staged staged = stage_text(mps(rows, columns, rhs + stray));
        EXPECT_EQ(staged.status, 0) << staged.trail;
    }
}

}  // namespace
