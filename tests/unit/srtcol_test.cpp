// Columns that give one row more than once, read end to end: the messages the
// column sort prints, the order it leaves equal rows in, and the sums the
// result file holds for them, bit for bit.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model_view.h"
#include "support.h"

using namespace testing_support;

namespace {

// A column's entries as written: (row number, value field).
using Column = std::vector<std::pair<int, std::string>>;

std::string row_name(int row) {
    std::string name = "R";
    name += std::to_string(row);
    return name;
}

Column operator+(Column a, const Column& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Column copies(int row, int count, const std::string& value = "1") { return Column(count, {row, value}); }

// Rows first..last, each given twice in a row.
Column pairs(int first, int last) {
    Column out;
    for (int row = first; row <= last; ++row) out = out + copies(row, 2);
    return out;
}

// Three copies of row 2 whose sum depends on the order they are added in:
// 1 + 1e16 - 1e16 is 0 in file order, 1e16 - 1e16 + 1 is 1 in the order the
// selection sort leaves them once row 1 behind them is moved to the front.
const Column order_sensitive = {{2, "1"}, {2, "1e16"}, {2, "-1e16"}, {1, "7"}};

struct Case {
    const char* what;
    Column column;
    int shown;     // duplicate messages printed
    bool further;  // followed by the message that more are not shown
    Entries sums;  // the column as the result file holds it
};

const Case cases[] = {
    {"a row twice", copies(1, 2), 1, false, {{1, 2}}},
    {"the selection sort's order for three copies", order_sensitive, 5, false, {{1, 7}, {2, 1}}},
    // 14 copies meet one another 91 times, each further pair once.
    {"exactly 100 messages",
     copies(1, 14) + pairs(2, 10),
     100,
     false,
     {{1, 14}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}},
    {"a 101st message",
     copies(1, 14) + pairs(2, 11),
     100,
     true,
     {{1, 14}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}, {11, 2}}},
    {"1,024 entries: still the selection sort",
     order_sensitive + copies(3, 1020),
     100,
     true,
     {{1, 7}, {2, 1}, {3, 1020}}},
    {"1,025 entries: file order and one message",
     order_sensitive + copies(3, 1021),
     1,
     false,
     {{1, 7}, {2, 0}, {3, 1021}}},
    // 2,999 times 0.1 is 299.8999999999997, and with 1e16 after it rounds to
    // 1e16 + 300; added the other way round each 0.1 is lost.
    {"one row 3,000 times",
     copies(1, 2999, "0.1") + Column{{1, "1e16"}},
     1,
     false,
     {{1, 1.00000000000003e16}}},
};

TEST(RepeatedRows, PrintBoundedMessagesAndSumInSortedOrder) {
    std::string rows = line(" N", "COST");
    for (int r = 1; r <= 12; ++r) rows += line(" E", row_name(r));
    const std::string message = " srtcol : duplicate entries for column ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string columns;
        for (const auto& [row, value] : c.column) columns += line("", "X", row_name(row), value);
        TempRoot dir;
        dir.write_input(mps(rows, columns + line("", "Y", "R1", "1")));
        Call call = stage(dir.root);
        ASSERT_EQ(call.status, 0) << call.trail;
        std::string printed;
        for (int i = 0; i < c.shown; ++i) printed += message;
        if (c.further) printed += " srtcol : further duplicate entries for column not shown ";
        std::string expected = success_trail;
        expected.insert(expected.find(" COLUMNS done "), printed);
        EXPECT_EQ(call.trail, expected);
        const Entries stored = column(1);
        ASSERT_EQ(stored.size(), c.sums.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].first, c.sums[i].first);
            EXPECT_TRUE(same_bits(stored[i].second, c.sums[i].second))
                << "row " << stored[i].first << ": " << stored[i].second << " not " << c.sums[i].second;
        }
        EXPECT_EQ(column(2), (Entries{{1, 1}}));  // the column after it is untouched
    }
}

}  // namespace
