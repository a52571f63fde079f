// The console's bound on repeated messages, and a reading stopped by the
// host's interrupt.

#include <gtest/gtest.h>

#include <string>

#include "lpstage/console.h"
#include "standalone/host.h"
#include "support.h"

using namespace testing_support;

namespace {

const std::string rows = line(" N", "COST") + line(" G", "R1");
const std::string good = mps(rows, line("", "X", "R1", "1"), line("", "RHS", "R1", "2"));
const std::string notice = lpstage::repeat_notice;

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::size_t count(const std::string& trail, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = trail.find(text); at != std::string::npos; at = trail.find(text, at + text.size()))
        ++n;
    return n;
}

// The file with `times` copies of a message, and that message.
struct Repeater {
    const char* what;
    std::string (*file)(int times);
    std::string message;
};

const Repeater repeaters[] = {
    {"skipped lines before NAME", [](int times) { return repeated("x\n", times) + good; },
     " Did not find expected word "},
    {"a column name repeated apart",  // X, Y, X, Y, ...: one message for each name after the first two
     [](int times) {
         std::string columns;
         for (int j = 0; j < times + 2; ++j) columns += line("", j % 2 ? "Y" : "X", "R1", "1");
         return mps(rows, columns);
     },
     " sort : duplicate entry "},
    {"bounds of no known type",
     [](int times) {
         return mps(rows, line("", "X", "R1", "1"), "", "", repeated(line(" XX", "BND", "X", "1"), times));
     },
     " rdmps: expected bounds type LO,UP,FX,FR              bounds ignored"},
};

TEST(Console, EachTextIsPrintedAtMostAThousandTimesThenTheNoticeOnce) {
    for (const Repeater& r : repeaters) {
        for (int times : {999, 1000, 1001, 2500}) {
            TempRoot dir;
            dir.write_input(r.file(times));
            const Call call = stage(dir.root);
            const std::string where = std::string(r.what) + ", " + std::to_string(times) + " copies";
            EXPECT_EQ(call.status, 0) << where;
            EXPECT_EQ(count(call.trail, r.message), times < 1000 ? times : 1000u) << where;
            EXPECT_EQ(count(call.trail, notice), times > 1000 ? 1u : 0u) << where;
            if (times > 1000) {
                EXPECT_NE(call.trail.find(repeated(r.message, 1000) + notice), std::string::npos) << where;
            }
            EXPECT_TRUE(ends_with(call.trail, " lpstage done STATUS = 0")) << where;
        }
    }
    // The whole trail of the first: nothing else changes.
    TempRoot dir;
    dir.write_input(repeaters[0].file(2500));
    EXPECT_EQ(stage(dir.root).trail, repeated(repeaters[0].message, 1000) + notice + success_trail);
}

TEST(Console, TheNoticeComesOncePerReadingAndEveryReadingCountsAfresh) {
    TempRoot dir;
    // Two texts past the bound in one reading: each prints its thousand, the
    // notice comes once.
    std::string columns;
    for (int j = 0; j < 1502; ++j) columns += line("", j % 2 ? "Y" : "X", "R1", "1");
    dir.write_input(repeated("x\n", 1500) + mps(rows, columns));
    Call call = stage(dir.root);
    EXPECT_EQ(call.status, 0);
    EXPECT_EQ(count(call.trail, " Did not find expected word "), 1000u);
    EXPECT_EQ(count(call.trail, " sort : duplicate entry "), 1000u);
    EXPECT_EQ(count(call.trail, notice), 1u);
    // The next reading prints its own thousand.
    dir.write_input(repeated("x\n", 1000) + good);
    call = stage(dir.root);
    EXPECT_EQ(call.trail, repeated(" Did not find expected word ", 1000) + success_trail);
}

TEST(Console, FormattedTextsCountByContentTogetherWithLiterals) {
    const std::string trail = console_of([](lpstage::Reading& r) {
        for (int i = 0; i < 600; ++i) lpstage::sayf(r.console, "%s", " Did not find expected word ");
        for (int i = 0; i < 600; ++i) lpstage::say(r.console, " Did not find expected word ");
        for (int i = 0; i < 3; ++i) lpstage::sayf(r.console, " line %d ", i);
    });
    EXPECT_EQ(trail, repeated(" Did not find expected word ", 1000) + notice + " line 0  line 1  line 2 ");
}

// A message naming a path: printed as sayf prints it while it fits in 1 KiB;
// past that, each copy of the path is shortened in the middle and the reason
// after it is kept whole.
TEST(Console, ALongPathGivesWayInTheMiddleAndTheReasonStaysWhole) {
    const std::string reason = " : No such file or directory ";
    // A path of `bytes` bytes, its ends told apart from its middle.
    auto path_of = [](std::size_t bytes) { return "/head" + std::string(bytes - 13, 'p') + "tail.mps"; };
    const std::size_t fits = 1023 - std::string(" rdmps ").size() - reason.size();
    struct Case {
        const char* what;
        std::string path;
        int copies;
        bool shortened;
    } cases[] = {
        {"a short path", "/tmp/x.mps", 1, false},
        {"a message of exactly 1023 bytes", path_of(fits), 1, false},
        {"one byte more", path_of(fits + 1), 1, true},
        {"a path of 3000 bytes", path_of(3000), 1, true},
        {"two copies", path_of(3000), 2, true},
    };
    for (const Case& c : cases) {
        const char* format = c.copies == 1 ? " rdmps %s%s" : " rdmps %s%s and %s";
        std::string plain, naming;
        plain = console_of([&](lpstage::Reading& r) {
            lpstage::sayf(r.console, format, c.path.c_str(), reason.c_str(), c.path.c_str());
        });
        naming = console_of([&](lpstage::Reading& r) {
            lpstage::sayf_path(r.console, c.path, format, c.path.c_str(), reason.c_str(), c.path.c_str());
        });
        if (!c.shortened) {
            EXPECT_EQ(naming, plain) << c.what;
            continue;
        }
        EXPECT_EQ(plain.size(), 1023u) << c.what;
        EXPECT_EQ(naming.size(), 1023u) << c.what;
        EXPECT_EQ(naming.find(" rdmps /head"), 0u) << c.what;
        EXPECT_EQ(count(naming, "..."), static_cast<std::size_t>(c.copies)) << c.what;
        const std::string end = c.copies == 1 ? "tail.mps" + reason : "tail.mps";
        EXPECT_TRUE(ends_with(naming, end)) << c.what << ": " << naming.substr(naming.size() - 60);
        EXPECT_NE(naming.find("tail.mps" + reason), std::string::npos) << c.what;
    }
}

// A file longer than one block of input (1 MiB), so that the reading polls
// the host between blocks.
std::string long_file() {
    std::string text = good;
    text.insert(text.find("ROWS\n") + 5, repeated("* a comment line of the kind that fills a file\n", 50000));
    return text;
}

TEST(Interrupt, StopsTheReadingBetweenBlocksAndWritesNothing) {
    TempRoot dir;
    dir.write_input(good);
    ASSERT_EQ(stage(dir.root).status, 0);
    const std::string earlier = read_file(dir.output());
    dir.write_input(long_file());
    static int polls;
    polls = 0;
    host::interrupt_check = [] { return ++polls > 1; };  // after the first block
    const Call call = stage(dir.root);
    host::interrupt_check = nullptr;
    EXPECT_EQ(call.status, -1);
    EXPECT_EQ(call.trail, " NAME done  lpstage : interrupted; nothing is written STATUS NONZERO");
    EXPECT_TRUE(read_file(dir.output()) == earlier);
    // No interrupt: the same file stages.
    EXPECT_EQ(stage(dir.root).trail, success_trail);
}

}  // namespace
