// Readings one after the other in one process give what each gives in a
// fresh process: nothing of a reading (its objective sense, its form, its
// message counts, its long names, its stop) carries over to the next. Each
// reading here runs in this process; its reference is the command's own run
// of the same file alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/root_call.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "result/store_writer.h"
#include "standalone/host.h"
#include "support.h"

using namespace testing_support;

namespace {

const std::string fixtures = LPSTAGE_FIXTURES;

struct Reading {
    std::string file;
    const char* format = "auto";
    bool names = false;
};

struct Result {
    std::string console;  // as the command prints it, up to its status
    std::string mat;      // empty when the reading stopped
};

lpstage::Format format_of(const std::string& word) {
    return word == "free"    ? lpstage::Format::free
           : word == "fixed" ? lpstage::Format::fixed
                             : lpstage::Format::automatic;
}

Result in_process(const Reading& reading, const std::string& mat) {
    Result result;
    std::remove(mat.c_str());
    host::console_capture = &result.console;
    const lpstage::Sink sink = lpstage::host_sink();
    lpstage::ReadOptions options;
    options.format = format_of(reading.format);
    lpstage::LpModel lp;
    const bool staged = lpstage::read_file(reading.file.c_str(), options, lp, sink) &&
                        lpstage::write_mat(lp, mat.c_str(), reading.names, sink);
    host::console_capture = nullptr;
    if (staged) result.mat = read_file(mat);
    return result;
}

Result fresh_process(const Reading& reading, const std::string& mat) {
    Result result;
    std::remove(mat.c_str());
    const std::string command = std::string(LPSTAGE_COMMAND) + " --mps '" + reading.file + "' --out '" + mat +
                                "' --format " + reading.format + (reading.names ? " --names" : "") +
                                " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        result.console.append(buffer, got);
    ::pclose(out);
    // The command ends its trail with the status and a line break.
    const std::size_t status = result.console.rfind("STATUS");
    if (status != std::string::npos) result.console.resize(status);
    if (exists(mat)) result.mat = read_file(mat);
    return result;
}

// A free-format file whose every record, keywords aside, begins with a TAB.
std::string tab_records_file(const TempRoot& dir) {
    const std::string path = dir.root + "/tabs.mps";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(
        "NAME TABS\nROWS\n\tN COST\n\tL LIM1\n\tG LIM2\nCOLUMNS\n\tX1 COST 1 LIM1 1\n\tX2 COST 2 LIM2 1\n"
        "RHS\n\tRHS LIM1 4 LIM2 1\nBOUNDS\n\tUP BND X1 4\nENDATA\n",
        f);
    std::fclose(f);
    return path;
}

TEST(Sequence, EachReadingGivesWhatAFreshProcessGives) {
    TempRoot dir;
    const std::string tabs = tab_records_file(dir);
    const std::string afiro = fixtures + "/netlib/afiro.mps", free_afiro = fixtures + "/free/afiro.mps";
    const std::vector<std::vector<Reading>> sequences = {
        // A maximisation, then a plain file: the costs of the second keep their sign.
        {{fixtures + "/names/objsense_max.mps"}, {afiro}, {fixtures + "/names/profit_min.mps"}, {afiro}},
        // A stop, then a file that stages.
        {{fixtures + "/bad/ends_in_columns.mps"},
         {afiro},
         {fixtures + "/bad/bad_row_kind.mps"},
         {afiro, "auto", true}},
        // Long names, then short ones.
        {{fixtures + "/names/long_names_free.mps", "free", true}, {afiro, "fixed", true}},
        // A restart as free format, then plain readings of either form.
        {{free_afiro}, {afiro}, {free_afiro, "auto", true}, {free_afiro, "free"}},
        // Records that all begin with a TAB: the automatic reading restarts as free.
        {{tabs}, {afiro}, {tabs, "free", true}},
        // A split free variable and its way back, then a file without one.
        {{fixtures + "/netlib/boeing1.mps.gz", "auto", true}, {afiro, "auto", true}},
    };
    const std::string mat = dir.root + "/result.mat";
    for (const auto& sequence : sequences) {
        std::string trace;
        for (const Reading& reading : sequence) {
            trace.append(" ").append(std::filesystem::path(reading.file).filename().string());
            const Result here = in_process(reading, mat), alone = fresh_process(reading, mat);
            EXPECT_EQ(here.console, alone.console) << trace;
            EXPECT_TRUE(here.mat == alone.mat) << trace << ": the MAT-files differ";
        }
    }
}

// The automatic reading restarts on the file it has open: a file put in its
// place under its name once the first attempt has begun is not read.
TEST(Sequence, TheRestartReadsTheFileItHasOpen) {
    TempRoot dir;
    const std::string path = dir.root + "/in.mps", other = dir.root + "/other.mps";
    std::filesystem::copy_file(fixtures + "/free/afiro.mps", path);
    std::filesystem::copy_file(fixtures + "/names/objsense_max.mps", other);
    struct Swap {
        std::string path, other, console;
        bool done = false;
    } swap{path, other, {}};
    lpstage::Sink sink;
    sink.context = &swap;
    sink.write = [](void* context, const char* text, std::size_t length) {
        static_cast<Swap*>(context)->console.append(text, length);
    };
    sink.progress = [](void* context, std::uint64_t, std::uint64_t) {
        auto* s = static_cast<Swap*>(context);
        if (!s->done) std::filesystem::rename(s->other, s->path);
        s->done = true;
    };
    lpstage::LpModel lp;
    ASSERT_TRUE(lpstage::read_file(path.c_str(), {}, lp, sink)) << swap.console;
    ASSERT_TRUE(swap.done);
    EXPECT_NE(swap.console.find("again as free-format MPS"), std::string::npos) << swap.console;
    EXPECT_EQ(swap.console.find("OBJSENSE"), std::string::npos) << swap.console;
    EXPECT_EQ(lp.m, 27);  // afiro's rows, not the other file's
}

}  // namespace
