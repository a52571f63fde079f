// State across calls and input at the edges: whatever stopped a reading, the
// next one gives exactly its own result; nothing grows from call to call.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "result/store_writer.h"
#include "support.h"

using namespace testing_support;

namespace {

const std::string fixtures = LPSTAGE_FIXTURES;

struct BadCase {
    std::string file, message;
};

// Splits each row at its first tab, so a message may hold further tabs: in "x.mps", a tab and "no
// rows" the tab is at 5, which gives file "x.mps" and message "no rows". Rows without a tab are
// passed over. A table that cannot be opened gives no cases, which the caller's count check turns
// into a failure.
std::vector<BadCase> bad_cases() {
    std::vector<BadCase> cases;
    std::ifstream table(fixtures + "/bad/expected.tsv");
    std::string row;
    std::getline(table, row);  // heading
    while (std::getline(table, row)) {
        const auto tab = row.find('\t');
        if (tab != std::string::npos) cases.push_back({row.substr(0, tab), row.substr(tab + 1)});
    }
    return cases;
}

// Staged in a folder of its own, so no earlier result file can stand in for these bytes.
std::string reference_afiro() {
    const Staged clean = stage_text(read_file(fixtures + "/netlib/afiro.mps"));
    EXPECT_EQ(clean.status, 0) << clean.trail;
    return clean.mat;
}

// Good and bad inputs take turns in one folder. The good reading of each round overwrites the
// result of the round before, so the comparison after a stop tests two things at once: that the
// good reading came out right after the previous stop, and that the present stop left its file
// alone.
TEST(State, EveryStopLeavesTheEarlierResultAndTheNextReadingClean) {
    const std::string afiro = read_file(fixtures + "/netlib/afiro.mps");
    const std::string reference = reference_afiro();
    const auto cases = bad_cases();
    ASSERT_GE(cases.size(), 10u);
    TempRoot dir;
    for (const auto& c : cases) {
        dir.write_input(afiro);
        ASSERT_EQ(stage(dir.root).status, 0);
        dir.write_input(read_file(fixtures + "/bad/" + c.file));
        const Call call = stage(dir.root);
        EXPECT_EQ(call.status, -1) << c.file;
        EXPECT_NE(call.trail.find(c.message), std::string::npos) << c.file << ": " << call.trail;
        EXPECT_TRUE(read_file(dir.output()) == reference) << c.file << " changed the earlier result";
    }
}

// Either status will do, as an input may be valid or not; what counts is that the call comes back
// with one of them.
TEST(State, InputsTheFuzzerFoundStopOrSucceedCleanly) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures + "/../fuzz/regressions"))
        if (entry.path().filename() != "README.md") inputs.push_back(entry.path());
    if (inputs.empty()) GTEST_SKIP() << "tests/fuzz/regressions holds no input the fuzzer found";
    for (const auto& input : inputs) {
        TempRoot dir;
        dir.write_input(read_file(input));
        const Call call = stage(dir.root);
        EXPECT_TRUE(call.status == 0 || call.status == -1) << input;
    }
}

// Takes the resident size in KiB from the VmRSS line, or gives 0 if there is no such line.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

TEST(State, AThousandCallsDoNotGrowTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back; its leak check stands in";
#endif
    TempRoot good, bad;
    good.write_input(read_file(fixtures + "/netlib/afiro.mps"));
    bad.write_input(read_file(fixtures + "/bad/comma_number.mps"));
    // Twenty-five calls of each kind come first, so that memory taken once and then kept is
    // already in the starting figure.
    for (int i = 0; i < 50; ++i) stage(i % 2 ? good.root : bad.root);
    const long before = resident_kib();
    for (int i = 0; i < 1000; ++i) {
        const Call call = stage(i % 2 ? good.root : bad.root);
        // Odd rounds stage afiro and even ones stop, so both ways out of a call are measured, 500
        // times each. The limit of 256 KiB over 1,000 calls comes to about 262 bytes a call.
        ASSERT_EQ(call.status, i % 2 ? 0 : -1);
    }
    // A leak of even a few hundred bytes a call would show here.
    EXPECT_LT(resident_kib() - before, 256) << "KiB grown over 1,000 calls";
}

// A host that keeps a finished store as its result (the Python module)
// frees what the eight variables do not read once it has the way back: the
// MAT-file of the eight is the same before and after, the freed tables are
// gone, and the store's release afterwards frees the rest once.
TEST(State, KeepingTheVariableTablesLeavesTheEightVariablesAsTheyWere) {
    const TempRoot dir;
    const lpstage::Sink quiet;
    for (const char* file : {"/netlib/afiro.mps", "/names/long_names_free.mps", "/bounds/mi_up.mps"}) {
        SCOPED_TRACE(file);
        lpstage::LpModel lp;
        const lpstage::ReadOptions options{.bounds = lpstage::Bounds::standard};
        ASSERT_TRUE(lpstage::read_file((fixtures + file).c_str(), options, lp, quiet));
        const std::string before = dir.root + "/before.mat", after = dir.root + "/after.mat";
        ASSERT_TRUE(lpstage::write_mat(lp, before.c_str(), false, quiet));
        const lpstage::WayBack back = lpstage::way_back(lp);
        lpstage::keep_variable_tables(lp);
        EXPECT_EQ(lp.rowname, nullptr);
        EXPECT_EQ(lp.colname, nullptr);
        EXPECT_EQ(lp.colmark, nullptr);
        EXPECT_EQ(lp.colshift, nullptr);
        ASSERT_TRUE(lpstage::write_mat(lp, after.c_str(), false, quiet));
        EXPECT_EQ(read_file(after), read_file(before));
        EXPECT_EQ(back.colkind.size(), static_cast<std::size_t>(lp.n));
        lpstage::release_tables(lp);
        EXPECT_EQ(lp.aval, nullptr);
        EXPECT_EQ(lp.b, nullptr);
    }
}

TEST(EdgeInput, AHugeLineWithoutLineEndIsReadInPassing) {
    TempRoot dir;
    {
        std::ofstream out(dir.input(), std::ios::binary);
        out << "NAME          HUGE";
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) out << chunk;
    }
    const Call call = stage(dir.root);
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(call.trail.find(" NAME done  rdmps : end of file " + dir.input() +
                              " after line 1 while looking for ROWS "),
              std::string::npos)
        << call.trail;
}

TEST(EdgeInput, NulBytesAreCharactersOfTheirNames) {
    TempRoot dir;
    // The lengths are given because a plain literal would end at its first NUL. The row name is
    // three characters long in both the ROWS and the COLUMNS record, and field pads it by that
    // count, so the entry finds its row.
    std::string text = mps(line(" N", "COST") + line(" E", std::string("R\0\0", 3)),
                           line("", std::string("X\0", 2), std::string("R\0\0", 3), "4"));
    dir.write_input(text);
    const Call call = stage(dir.root);
    EXPECT_EQ(call.status, 0) << call.trail;
    const auto vars = read_mat(dir.output());
    EXPECT_EQ(var(vars, "A").values, std::vector<double>{4});
}

TEST(EdgeInput, AResultOverTheFileSizeLimitIsAFailedWriteThatKeepsTheEarlierFile) {
    // The child may write 64 KiB per file at most (RLIMIT_FSIZE, SIGXFSZ
    // ignored): the result of boeing1 is larger, so its write is refused.
    TempRoot dir;
    dir.write_input(read_file(fixtures + "/netlib/afiro.mps"));
    ASSERT_EQ(stage(dir.root).status, 0);
    const std::string before = read_file(dir.output());
    std::string boeing1;
    {
        FILE* pipe = ::popen(("gzip -dc " + fixtures + "/netlib/boeing1.mps.gz").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            boeing1.append(buffer, got);
        ::pclose(pipe);
    }
    dir.write_input(boeing1);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // A hard limit once lowered cannot be raised again without privilege, so a child takes it and
    // the test process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        // With the signal's default action, the write past the limit would end the child before it
        // could report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Call call = stage(dir.root);
        const std::string report = std::to_string(call.status) + "|" + call.trail;
        (void)!::write(pipe_ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    // Ends only when no write end is open, which is why the parent closes its own first. Reading
    // before waitpid keeps a child with a long report from blocking on a full pipe.
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(report.substr(0, 3), "-1|") << report;
    EXPECT_NE(report.find(" reading done  lpstage : cannot write " + dir.output() + ": File too large "),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find(" lpstage done "), std::string::npos);
    EXPECT_TRUE(read_file(dir.output()) == before);
    // These are the input and the earlier result; a temporary file left by the failed write would
    // make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root + "/tmp"), {}), 2);
}

}  // namespace
