// Input the reading cannot take: every case stops with a message that names
// the file (and the line), status -1, and an earlier result left untouched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support.h"

using namespace testing_support;

namespace {

const std::string rows = line(" N", "COST") + line(" G", "R1");
const std::string good = mps(rows, line("", "X", "R1", "1"), line("", "RHS", "R1", "2"));

// Each text breaks off one step later than a complete file would. The line in the message is the
// last one read, and comment lines count: the BOUNDS case has seven lines and then "* c", hence 8.
// In the case with X after RHS, X opens no section, so the reading runs on in search of ENDATA.
TEST(BadInput, EndOfFileWhereAKeywordOrASectionIsExpected) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", " rdmps : end of file {file} after line 0 while looking for NAME "},
        {"* only a comment", " rdmps : end of file {file} after line 1 while looking for NAME "},
        {"NAME x\n", " rdmps : end of file {file} after line 1 while looking for ROWS "},
        {"NAME\nROWS\n" + rows, " rdmps : end of file {file} after line 4 inside the ROWS section "},
        {"NAME\nROWS\n" + rows + "COLUMNS\n" + line("", "X", "R1", "1"),
         " rdmps : end of file {file} after line 6 inside the COLUMNS section "},
        {"NAME\nROWS\n" + rows + "COLUMNS\nRHS\n",
         " rdmps : end of file {file} after line 6 inside the RHS section "},
        {"NAME\nROWS\n" + rows + "COLUMNS\nRHS\nRANGES\n", "inside the RANGES section "},
        {"NAME\nROWS\n" + rows + "COLUMNS\nRHS\nBOUNDS\n* c\n",
         "{file} after line 8 inside the BOUNDS section "},
        {"NAME\nROWS\n" + rows + "COLUMNS\nRHS\nX\n", "{file} after line 7 while looking for ENDATA "},
        {"NAME\nROWS\n" + rows + "COLUMNS\n", "{file} after line 5 inside the COLUMNS section "},
    };
    for (const auto& c : cases) expect_stopped(c.text, c.message, good);
}

TEST(BadInput, ANumberFieldThatIsNoNumberNamesItsLineAndColumns) {
    // The field is quoted at its full width of 12, so the three characters of "1,5" come after
    // nine blanks.
    expect_stopped(mps(rows, line("", "X", "R1", "1,5")),
                   " rdmps : line 6 of {file} : columns 25-36 hold no number: \"         1,5\" ", good);
    // 1e999 is well formed but beyond the range of a double (about 1.8e308), so it gets a message
    // of its own. It stands in the record's second number field, columns 50-61; the first, holding
    // 1, is accepted.
    expect_stopped(mps(rows, line("", "X", "R1", "1", "R1", "1e999")), " rdmps : line 6 of ", good);
    expect_stopped(mps(rows, line("", "X", "R1", "1", "R1", "1e999")),
                   "columns 50-61 hold a number too large: \"       1e999\" ", good);
    // A keyword line is read as a data record too, numbers included.
    std::string keyword_line = good;
    // Three letters and 21 blanks fill columns 1 to 24, so "junk" starts in column 25, where the
    // first number field begins.
    keyword_line.replace(keyword_line.find("RHS\n"), 3, "RHS" + std::string(21, ' ') + "junk");
    expect_stopped(keyword_line, " rdmps : line 7 of {file} : columns 25-36 hold no number", good);
    std::string text = good;
    text.replace(text.find("ENDATA"), 6, "RANGES                  x");
    expect_stopped(text, "line 9 of", good);
}

TEST(BadInput, AnInputThatCannotBeOpened) {
    TempRoot dir;
    Call call = stage(dir.root);
    EXPECT_EQ(call.status, -1);
    EXPECT_EQ(call.trail, " rdmps : cannot open input file " + dir.input() +
                              " : No such file or directory STATUS NONZERO");
    // A folder now takes the place of the missing input, which must give a reason of its own.
    std::filesystem::create_directory(dir.input());
    call = stage(dir.root);
    EXPECT_EQ(call.trail,
              " rdmps : cannot open input file " + dir.input() + " : it is a folder STATUS NONZERO");
}

TEST(BadInput, APathWithANulCharacterIsNeitherReadNorWritten) {
    TempRoot dir;
    dir.write_input(good);
    // The string carries the NUL inside it. Code that took the path as a C string would stop
    // there, find the good input under the plain root and write a result, which the last check
    // would catch.
    Call call = stage(dir.root + std::string(1, '\0') + "x");
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(call.trail.find("NUL"), std::string::npos);
    EXPECT_FALSE(exists(dir.output()));
}

TEST(BadInput, AResultThatCannotBeWrittenIsAStoppedReading) {
    TempRoot dir;
    dir.write_input(good);
    // A folder at the result's path lets the reading finish and makes only the final replacement
    // fail, so the trail holds "reading done" but not "lpstage done".
    std::filesystem::create_directory(dir.output());
    Call call = stage(dir.root);
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(
        call.trail.find(" reading done  lpstage : cannot replace " + dir.output() + ": it is a folder "),
        std::string::npos)
        << call.trail;
    EXPECT_EQ(call.trail.find(" lpstage done "), std::string::npos);
    // The two entries are the input and the folder in the result's place: no partly written file
    // may be left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root + "/tmp"), {}), 2);
}

// Runs in one process, so anything the stopped reading left in memory could leak into the next.
// The same good text is staged in an untouched root first, and the two results must match byte for
// byte.
TEST(BadInput, AGoodReadingAfterAStoppedOneIsUntouchedByIt) {
    TempRoot clean, dirty;
    clean.write_input(good);
    ASSERT_EQ(stage(clean.root).status, 0);
    // A stop in the middle of COLUMNS leaves the store half filled.
    dirty.write_input(mps(rows + line(" E", "R2"),
                          line("", "X", "R1", "1") + line("", "Y", "R2", "4") + line("", "Z", "R2", "x")));
    ASSERT_EQ(stage(dirty.root).status, -1);
    dirty.write_input(good);
    ASSERT_EQ(stage(dirty.root).status, 0);
    EXPECT_EQ(read_file(dirty.output()), read_file(clean.output()));
}

}  // namespace

namespace {

// OBJSENSE stands between NAME and ROWS; anywhere else the sense it gives
// would be lost, and the LP read as a minimisation.
TEST(BadInput, AnObjsenseSectionOutOfPlaceStops) {
    const std::string& text = good;
    const struct {
        const char* what;
        std::string text;
        int line_number;
    } cases[] = {
        {"before NAME", "OBJSENSE\n    MAX\n" + text, 1},
        {"before NAME, on one line", "OBJSENSE MAX\n" + text, 1},
        {"inside ROWS", replaced(text, "COLUMNS\n", "OBJSENSE\n    MAX\nCOLUMNS\n"), 5},
        {"after COLUMNS", replaced(text, "RHS\n", "OBJSENSE MAX\nRHS\n"), 7},
        {"before ENDATA", replaced(text, "ENDATA\n", "OBJSENSE MIN\nENDATA\n"), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_stopped(c.text,
                       " rdmps : line " + std::to_string(c.line_number) +
                           " of {file} : OBJSENSE must stand between NAME and ROWS STATUS NONZERO",
                       text);
    }
}

}  // namespace
