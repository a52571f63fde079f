// The result file: eight variables in their order, shapes and classes, every
// value bit for bit; and the MAT-file services underneath.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "result/matfile.h"
#include "support.h"

using namespace testing_support;

namespace {
// What a test does between the creation of the temporary file and its writing.
std::function<void(const std::string& temp)> between_create_and_write;
}  // namespace

// The result writer calls this with the temporary file's name once the file exists and before
// anything is written. C linkage keeps the function's name unmangled for that call. With no action
// set, as in most tests here, it does nothing.
extern "C" void lpstage_after_temp_created(const char* temp) {
    if (between_create_and_write) between_create_and_write(temp);
}

namespace {

const std::string small_model = mps(line(" N", "COST") + line(" G", "R1"), line("", "X", "R1", "1"));

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be read or replaced right after. An existing file is cut to nothing first.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned mode_of(const std::string& path) {
    // A failed stat gives 01000000, which lies outside the mask 07777 and so can equal no mode a
    // test expects.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000000;
}

TEST(ResultFile, HoldsTheEightVariablesInOrder) {
    TempRoot dir;
    // The model reaches the cases where bits matter: a cost and a right-hand side of -0, a value
    // of -1e-300, and X with row 3 given before row 1. Z has no matrix entry, and X is free, so a
    // sixth column appears.
    dir.write_input(mps(line(" N", "COST") + line(" G", "R1") + line(" E", "R2") + line(" L", "R3"),
                        line("", "X", "COST", "-0", "R3", "2") + line("", "X", "R1", "-1e-300") +
                            line("", "Y", "R2", "4") + line("", "Z", "COST", "1"),
                        line("", "RHS", "R2", "-0", "R3", "1.5"), line("", "RNG", "R3", "8"),
                        line(" FR", "B", "X") + line(" UP", "B", "Y", "0.1")));
    ASSERT_EQ(stage(dir.root).status, 0);
    const auto vars = read_mat(dir.output());
    ASSERT_EQ(vars.size(), 8u);
    const char* names[] = {"NAME", "BIG", "A", "b", "c", "lbounds", "ubounds", "ifree"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vars[i].name, names[i]);

    const MatVar& name = vars[0];
    EXPECT_TRUE(name.text);
    EXPECT_EQ(name.rows, 1u);
    EXPECT_EQ(name.cols, 80u);
    // "NAME", ten blanks and "TEST" are 18 characters; 62 more blanks fill the 80 columns.
    EXPECT_EQ(std::string(name.chars.begin(), name.chars.end()), "NAME          TEST" + std::string(62, ' '));

    EXPECT_EQ(vars[1].values, std::vector<double>{1e32});

    // Columns: slacks of R1 (G) and R3 (L), X, Y, Z, then X's split column.
    const MatVar& a = vars[2];
    EXPECT_TRUE(a.sparse);
    EXPECT_EQ(a.rows, 3u);
    EXPECT_EQ(a.cols, 6u);
    // Each start adds the entry count of the column before: 1 and 1 for the slacks, 2 for X, 1 for
    // Y, 0 for Z and 2 for the copy. The repeated 5 is the empty column Z, and the final 7 is the
    // total.
    EXPECT_EQ(a.jc, (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 5, 7}));
    EXPECT_EQ(a.nzmax, 7u);
    EXPECT_EQ(a.ir, (std::vector<std::uint32_t>{0, 2, 0, 2, 1, 0, 2}));
    const std::vector<double> values = {-1, 1, -1e-300, 2, 4, 1e-300, -2};
    ASSERT_EQ(a.values.size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_TRUE(same_bits(a.values[k], values[k])) << k;

    const std::vector<double> b = {0, -0.0, 1.5};
    // X costs -0.0 as written in the input, and its copy has the negated value, which is +0.0. The
    // remaining zeros are positive too.
    const std::vector<double> c = {0, 0, -0.0, 0, 1, 0.0};
    const std::vector<double> lower = {0, 0, 0, 0, 0, 0};
    // The 8 is the range of R3, set on its slack in column 2; 0.1 is the UP bound of Y. Everything
    // else has the value of BIG.
    const std::vector<double> upper = {1e32, 8, 1e32, 0.1, 1e32, 1e32};
    // Besides the values, this checks that each vector is stored as one column, and it tells -0.0
    // from 0.0.
    auto same = [](const MatVar& v, const std::vector<double>& want) {
        if (v.values.size() != want.size() || v.cols != 1) return false;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!same_bits(v.values[i], want[i])) return false;
        return true;
    };
    EXPECT_TRUE(same(vars[3], b));
    EXPECT_TRUE(same(vars[4], c));
    EXPECT_TRUE(same(vars[5], lower));
    EXPECT_TRUE(same(vars[6], upper));
    EXPECT_TRUE(same(vars[7], {3, 6}));
}

TEST(ResultFile, WritesEmptyShapesOfTheRightSize) {
    TempRoot dir;
    dir.write_input(mps(line(" N", "COST"), line("", "X", "COST", "1") + line("", "Y", "COST", "2")));
    ASSERT_EQ(stage(dir.root).status, 0);
    const auto vars = read_mat(dir.output());
    const MatVar& a = var(vars, "A");
    EXPECT_EQ(a.rows, 0u);
    EXPECT_EQ(a.cols, 2u);
    // There is one start for each of the two columns plus the end marker, all 0 because no entry
    // exists.
    EXPECT_EQ(a.jc, (std::vector<std::uint32_t>{0, 0, 0}));
    // MATLAB refuses a sparse array with room for no entry: room for one,
    // row 0 and value 0, which no column start reaches.
    EXPECT_EQ(a.nzmax, 1u);
    EXPECT_EQ(a.ir, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(a.values, (std::vector<double>{0}));
    EXPECT_EQ(var(vars, "b").rows, 0u);
    EXPECT_EQ(var(vars, "b").cols, 1u);
    EXPECT_EQ(var(vars, "ifree").rows, 0u);
    EXPECT_EQ(var(vars, "ifree").cols, 1u);
}

TEST(ResultFile, IsTheSameBytesForTheSameModel) {
    TempRoot one, two;
    const std::string text = mps(line(" N", "COST") + line(" G", "R1"), line("", "X", "R1", "1"));
    // The two readings use different folders, so a path that found its way into the file would
    // show up as a difference.
    one.write_input(text);
    two.write_input(text);
    ASSERT_EQ(stage(one.root).status, 0);
    ASSERT_EQ(stage(two.root).status, 0);
    EXPECT_TRUE(read_file(one.output()) == read_file(two.output()));
}

TEST(MatFile, KeepsEveryByteOfATextAsOneCharacter) {
    TempRoot dir;
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    host::MATFile* file = host::matOpen(dir.output().c_str(), "w", {});
    ASSERT_NE(file, nullptr);
    // The length is passed because the text contains a zero byte, at its very start, where a C
    // string would end.
    EXPECT_EQ(host::matPutString(file, "T", text.data(), text.size()), 0);
    ASSERT_EQ(host::matClose(file), 0);
    const auto vars = read_mat(dir.output());
    ASSERT_EQ(vars[0].chars.size(), 256u);
    // The characters must come back as 0 to 255. A byte such as 200, widened as a signed char,
    // would turn into -56 and fail here.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(vars[0].chars[i], i);
}

TEST(MatFile, AFailedWriteLeavesTheEarlierFileAndNoTemporaryOne) {
    TempRoot dir;
    // The test gets a folder of its own, so that counting its entries at the end sees nothing but
    // this file and a possible leftover.
    std::filesystem::create_directory(dir.root + "/tmp/x");
    const std::string target = dir.root + "/tmp/x/default.mat";
    host::MATFile* file = host::matOpen(target.c_str(), "w", {});
    ASSERT_NE(file, nullptr);
    const double one = 1;
    EXPECT_EQ(host::mat_put_full(file, "v", 1, 1, &one), 0);
    ASSERT_EQ(host::matClose(file), 0);
    const std::string before = read_file(target);

    file = host::matOpen(target.c_str(), "w", {});
    ASSERT_NE(file, nullptr);
    // Abandoning takes the place of matClose: the temporary file has to go, and the target keeps
    // the bytes of the first write.
    host::matAbandon(file);
    EXPECT_TRUE(read_file(target) == before);
    // The empty braces make a default directory iterator, which is the end, so the distance is the
    // number of entries: default.mat alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root + "/tmp/x"), {}), 1);

    const std::string nowhere = dir.root + "/missing/default.mat";
    EXPECT_EQ(host::matOpen(nowhere.c_str(), "w", {}), nullptr);
    EXPECT_EQ(std::string(host::matLastError()),
              "cannot write " + nowhere + ": no folder " + dir.root + "/missing");
}

// A result replacing an earlier file keeps that file's permission bits; a new
// one gets what an ordinary create gives under the caller's umask. Either is
// private (0600) while it is written, whatever its final bits.
TEST(ResultFile, KeepsTheModeOfTheFileItReplaces) {
    struct Case {
        const char* what;
        // The umask matters only without an earlier file: a new one gets 0666 less the masked
        // bits, so 022 gives 0644 and 077 gives 0600. An earlier 0640 stays 0640 even under 077.
        mode_t umask;
        int earlier;  // mode of the earlier default.mat; -1: there is none
        unsigned want;
    };
    const Case cases[] = {
        {"a private result", 077, 0600, 0600},         {"a group-readable result", 077, 0640, 0640},
        {"a read-only result", 077, 0444, 0444},       {"a new file under umask 077", 077, -1, 0600},
        {"a new file under umask 022", 022, -1, 0644}, {"a new file under umask 000", 0, -1, 0666},
        {"a world-readable result", 022, 0644, 0644},
    };
    // The value 0 matches no expected mode, so the check below also fails if the action never
    // runs.
    unsigned while_written = 0;
    between_create_and_write = [&](const std::string& temp) { while_written = mode_of(temp); };
    for (const Case& c : cases) {
        TempRoot dir;
        dir.write_input(small_model);
        if (c.earlier >= 0) {
            write_text(dir.output(), "the earlier result");
            // The mode is set after writing, since the umask in force would otherwise have a say
            // in it.
            std::filesystem::permissions(dir.output(), static_cast<std::filesystem::perms>(c.earlier));
        }
        // The umask belongs to the whole process. It is changed only around the reading and put
        // back at once, so the test's own files and later tests are not affected.
        const mode_t saved = ::umask(c.umask);
        const Call call = stage(dir.root);
        ::umask(saved);
        EXPECT_EQ(call.status, 0) << c.what;
        EXPECT_EQ(mode_of(dir.output()), c.want) << c.what;
        EXPECT_EQ(while_written, 0600u) << c.what;
        EXPECT_EQ(read_mat(dir.output()).size(), 8u) << c.what;
    }
    // The action refers to a local variable of this test, so it has to be removed before that
    // variable goes out of scope.
    between_create_and_write = nullptr;
}

// The file is written only through the descriptor that created it: a link put
// in place of the temporary name meanwhile is never written through, and
// nothing replaces the earlier result.
TEST(ResultFile, ALinkSwappedInForTheTemporaryFileIsNotFollowed) {
    TempRoot dir;
    dir.write_input(small_model);
    ASSERT_EQ(stage(dir.root).status, 0);
    const std::string earlier = read_file(dir.output());
    const std::string victim = dir.root + "/victim";
    write_text(victim, "a file of someone else's choosing");
    std::string temp;
    // The temporary file is moved aside, still open in the writer, and its old name becomes a link
    // to the other file. A writer that opened the name again would write through the link.
    between_create_and_write = [&](const std::string& name) {
        temp = name;
        std::filesystem::rename(name, name + ".moved");
        std::filesystem::create_symlink(victim, name);
    };
    // This model differs from the earlier one in the kind of R1 and in the value of X, so its
    // matrix holds 1 and 2 where the earlier result has -1 and 1. That tells the two results apart
    // below.
    dir.write_input(mps(line(" N", "COST") + line(" L", "R1"), line("", "X", "R1", "2")));
    const Call call = stage(dir.root);
    between_create_and_write = nullptr;

    EXPECT_EQ(read_file(victim), "a file of someone else's choosing");
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(call.trail.find(" lpstage : cannot replace " + dir.output() + ": its temporary file " + temp +
                              " was replaced by another while it was written "),
              std::string::npos)
        << call.trail;
    EXPECT_TRUE(read_file(dir.output()) == earlier);
    // What was written went to the file the descriptor names, under its new name.
    const auto vars = read_mat(temp + ".moved");
    // All eight variables are there, so the writing itself was completed through the descriptor;
    // it is the replacement of the earlier result that was refused.
    ASSERT_EQ(vars.size(), 8u);
    EXPECT_EQ(var(vars, "A").values, std::vector<double>({1, 2}));
}

}  // namespace
