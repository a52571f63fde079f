// Memory that runs out anywhere in a reading or a write: with an allocator
// that refuses the n-th allocation, for every n a reading makes, the call
// either gives its usual answer (where a refusal has a way around it) or
// stops cleanly: status false, an " out of memory " message, an empty store,
// no file left behind, and the next call in the process gives the usual
// answer. This binary replaces operator new for that.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "lpstage/console.h"
#include "lpstage/driver.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "result/store_writer.h"
#include "support.h"

namespace {

std::atomic<long> allocations{0};
std::atomic<long> refused{0};  // the allocation to refuse, counted from 1; 0: none

}  // namespace

void* operator new(std::size_t size) {
    if (++allocations == refused.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
// Every form of delete matches: a sanitizer's own new must never meet free().
// This new takes its memory from malloc, so free() is its delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

using namespace testing_support;

namespace {

void collect(void* context, const char* text, std::size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

struct Attempt {
    bool done = false;
    std::string console;
    long made = 0;  // allocations the attempt made
};

// Runs `call` with allocation number `refuse` refused (0: none).
template <class Call>
Attempt attempt(long refuse, Call call) {
    Attempt a;
    a.console.reserve(1 << 20);  // the console's own copy allocates nothing
    lpstage::Sink sink;
    sink.write = collect;
    sink.context = &a.console;
    allocations = 0;
    refused = refuse;
    a.done = call(sink);
    refused = 0;
    a.made = allocations;
    return a;
}

// A free-format file that reaches every buffer of a reading: long names (the
// pool), an unsorted column of more than 1,024 entries (the sort's room),
// many rows (the name index's work space), a free column, and a data line
// across the first two blocks of the input (the line's copy).
std::string hostile_text() {
    std::string rows = " N OBJECTIVE_ROW\n", column, rhs;
    for (int i = 1; i <= 3000; ++i) rows += " L ROW_NUMBER_" + std::to_string(i) + "\n";
    for (int i = 3000; i >= 1; --i) column += " X_FIRST_ONE ROW_NUMBER_" + std::to_string(i) + " 1.5\n";
    std::string text = "NAME OOM\nROWS\n" + rows + "COLUMNS\n" + column + " X_SECOND_ONE OBJECTIVE_ROW 2\n";
    const std::size_t comment = (std::size_t{1} << 20) - 200 - text.size();
    text.append(1, '*').append(comment, 'c').append("\n X_SECOND_ONE ROW_NUMBER_7").append(4000, ' ');
    return text + "3\nRHS\n RHS ROW_NUMBER_1 4\nBOUNDS\n FR BND X_FIRST_ONE\nENDATA\n";
}

TEST(OutOfMemory, EveryRefusedAllocationOfAReadingStopsItCleanly) {
    TempRoot dir;
    dir.write_input(hostile_text());
    const std::string path = dir.input();
    const std::string out = dir.root + "/tmp/names.mat";
    const auto read = [&](lpstage::Format format) {
        return [&, format](const lpstage::Sink& sink) {
            lpstage::LpModel lp;
            lpstage::ReadOptions options;
            options.format = format;
            if (!lpstage::read_file(path.c_str(), options, lp, sink)) {
                // A stopped reading leaves its store empty.
                EXPECT_TRUE(lp.m == 0 && lp.n == 0 && lp.nz == 0 && lp.rowname == nullptr);
                return false;
            }
            return lpstage::write_mat(lp, out.c_str(), true, sink);
        };
    };
    for (const lpstage::Format format : {lpstage::Format::free, lpstage::Format::automatic}) {
        SCOPED_TRACE(format == lpstage::Format::free ? "free" : "automatic");
        const Attempt clean = attempt(0, read(format));
        ASSERT_TRUE(clean.done) << clean.console;
        const std::string want = read_file(out);
        ASSERT_GT(clean.made, 20);
        int stops = 0;
        for (long n = 1; n <= clean.made; ++n) {
            std::filesystem::remove(out);
            const Attempt a = attempt(n, read(format));
            if (a.done) {
                EXPECT_TRUE(read_file(out) == want) << "allocation " << n << ": another result";
            } else {
                ++stops;
                EXPECT_NE(a.console.find(" out of memory "), std::string::npos)
                    << "allocation " << n << ": " << a.console;
                EXPECT_FALSE(exists(out)) << "allocation " << n;
            }
            // Nothing but the input and, after a finished call, the result.
            std::string left;
            for (const auto& entry : std::filesystem::directory_iterator(dir.root + "/tmp"))
                if (entry.path() != path && entry.path() != out)
                    left.append(" ").append(entry.path().string());
            EXPECT_EQ(left, "") << "allocation " << n << " left a file behind: " << a.console;
            if (!left.empty()) break;
        }
        EXPECT_GT(stops, 10);
        const Attempt after = attempt(0, read(format));
        EXPECT_TRUE(after.done && read_file(out) == want) << after.console;
    }
}

TEST(OutOfMemory, TheRootCallStopsCleanlyToo) {
    // An unsorted column of more than 1,024 entries, in fixed format.
    std::string rows = line(" N", "COST"), column;
    const auto row = [](int i) {
        std::string name = "R";
        return name.append(std::to_string(i));
    };
    for (int i = 1; i <= 2000; ++i) rows += line(" L", row(i));
    for (int i = 2000; i >= 1; --i) column += line("", "X", row(i), "1");
    TempRoot dir;
    dir.write_input(mps(rows, column, line("", "RHS", "R1", "1")));
    const std::string path = dir.input();
    const auto root_call = [&](const lpstage::Sink& sink) {
        return lpstage::read_root_file(path.c_str(), sink);
    };
    const Attempt clean = attempt(0, root_call);
    ASSERT_TRUE(clean.done) << clean.console;
    for (long n = 1; n <= clean.made; ++n) {
        const Attempt a = attempt(n, root_call);
        if (!a.done) {
            EXPECT_NE(a.console.find(" out of memory "), std::string::npos)
                << "allocation " << n << ": " << a.console;
        }
    }
    EXPECT_TRUE(attempt(0, root_call).done);
}

}  // namespace
