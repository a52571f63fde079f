// SRTCOL called on one column, against a step-by-step reference of the order
// it must leave and the messages it must print.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lpstage/sections.h"
#include "support.h"

using namespace testing_support;

namespace {

TEST(ColumnSort, SelectionSortReportsEveryEqualRowItMeets) {
    // Rows 5, 5, 3 with values a, b, c: two messages, stored 3, 5, 5 as c, b, a.
    std::int32_t rowind[] = {0, 5, 5, 3};
    double aval[] = {0, 1, 2, 3};
    bool unsorted = true;
    const std::string trail =
        console_of([&](lpstage::Reading& r) { lpstage::SRTCOL(r, unsorted, 1, 3, rowind, aval); });
    EXPECT_FALSE(unsorted);
    const std::string message = " srtcol : duplicate entries for column ";
    EXPECT_EQ(trail, message + message);
    EXPECT_EQ((std::vector<int>{rowind[1], rowind[2], rowind[3]}), (std::vector<int>{3, 5, 5}));
    EXPECT_EQ((std::vector<double>{aval[1], aval[2], aval[3]}), (std::vector<double>{3, 2, 1}));
}

// The column order SRTCOL must leave, and its messages: up to 1,024 entries
// the selection sort step by step, at most 100 messages then one more saying
// so; beyond, a stable sort by row and one message if a row repeats.
std::string reference_sort(std::vector<std::int32_t>& rowind, std::vector<double>& aval) {
    const std::string message = " srtcol : duplicate entries for column ";
    const int length = static_cast<int>(rowind.size()) - 1;
    if (length > 1024) {
        std::vector<std::pair<std::int32_t, double>> entries;
        for (int i = 1; i <= length; ++i) entries.emplace_back(rowind[i], aval[i]);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        bool repeats = false;
        for (int i = 1; i <= length; ++i) {
            rowind[i] = entries[i - 1].first;
            aval[i] = entries[i - 1].second;
            repeats = repeats || (i > 1 && rowind[i] == rowind[i - 1]);
        }
        return repeats ? message : "";
    }
    int messages = 0;
    for (int i = 1; i <= length; ++i) {
        int k = i;
        for (int j = i + 1; j <= length; ++j) {
            if (rowind[j] == rowind[k]) ++messages;
            if (rowind[j] < rowind[k]) k = j;
        }
        std::swap(rowind[i], rowind[k]);
        std::swap(aval[i], aval[k]);
    }
    std::string trail;
    for (int i = 0; i < std::min(messages, 100); ++i) trail += message;
    if (messages > 100) trail += " srtcol : further duplicate entries for column not shown ";
    return trail;
}

TEST(ColumnSort, SortsEveryColumnAsTheSelectionSortDoes) {
    // Random columns, with and without repeated rows, short and long, against
    // the reference: the same order, values and messages.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 440; ++trial) {
        const int length = trial < 400 ? std::uniform_int_distribution<int>(0, 300)(rng)
                                       : std::uniform_int_distribution<int>(1000, 3000)(rng);
        const int rows = trial % 2 ? 4000 : 40;  // few rows: repeats
        std::vector<std::int32_t> rowind(length + 1), expected_rows;
        std::vector<double> aval(length + 1), expected_values;
        for (int i = 1; i <= length; ++i) {
            rowind[i] = std::uniform_int_distribution<int>(1, rows)(rng);
            aval[i] = i;
        }
        if (trial % 4 == 1) {  // distinct rows
            std::vector<std::int32_t> pool(rows);
            std::iota(pool.begin(), pool.end(), 1);
            std::shuffle(pool.begin(), pool.end(), rng);
            for (int i = 1; i <= length; ++i) rowind[i] = pool[i - 1];
        }
        expected_rows = rowind;
        expected_values = aval;
        const std::string expected_trail = reference_sort(expected_rows, expected_values);
        bool unsorted = true;
        const std::string trail = console_of([&](lpstage::Reading& r) {
            lpstage::SRTCOL(r, unsorted, 1, length, rowind.data(), aval.data());
        });
        ASSERT_EQ(rowind, expected_rows) << "trial " << trial;
        ASSERT_EQ(aval, expected_values) << "trial " << trial;
        ASSERT_EQ(trail, expected_trail) << "trial " << trial;
    }
}

}  // namespace
