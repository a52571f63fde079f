// The name index: SORT must leave exactly the order of the diminishing-gap
// exchange sort (it decides which of equal names a lookup finds), SEARCH must
// answer what its binary search answers.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lpstage/names.h"
#include "lpstage/sections.h"
#include "support.h"

using lpstage::Name;
using lpstage::name_of;
using testing_support::console_of;

namespace {

// The exchange sort step by step, as a reference.
std::vector<std::int32_t> reference_sort(const std::vector<Name>& names) {
    const std::int32_t k = static_cast<std::int32_t>(names.size()) - 1;
    std::vector<std::int32_t> index(names.size());
    for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
    for (std::int32_t gap = k / 2; gap > 0; gap /= 2) {
        std::int32_t limit = k - gap;
        for (;;) {
            std::int32_t last = 0;
            for (std::int32_t i = 1; i <= limit; ++i)
                if (names[index[i]] > names[index[i + gap]]) {
                    std::swap(index[i], index[i + gap]);
                    last = i;
                }
            if (last == 0) break;
            limit = last - gap;
        }
    }
    return index;
}

// The binary search step by step, as a reference.
std::int32_t reference_search(Name key, const std::vector<Name>& names,
                              const std::vector<std::int32_t>& index) {
    if (key == lpstage::blank_name) return 0;
    std::int32_t lo = 1, hi = static_cast<std::int32_t>(names.size()) - 1;
    while (lo < hi) {
        const std::int32_t mid = (lo + hi) / 2;
        if (key < names[index[mid]]) hi = std::min(hi - 1, mid);
        else if (key == names[index[mid]]) return index[mid];
        else lo = std::max(lo + 1, mid);
    }
    if (hi < lo) return 0;
    return names[index[lo]] == key ? index[lo] : 0;
}

// The indexes of the last sort, as a reading keeps them for its searches.
lpstage::NameIndexes last_sorted;
const lpstage::LongNames no_long_names;

std::int32_t search(Name key, const std::vector<Name>& names, const std::vector<std::int32_t>& index) {
    std::int32_t result = -1;
    lpstage::SEARCH(last_sorted, no_long_names, key, names.data(), index.data(), 1,
                    static_cast<std::int32_t>(names.size()) - 1, result);
    return result;
}

std::string sorted_messages(const std::vector<Name>& names, std::vector<std::int32_t>& index) {
    index.assign(names.size(), 0);
    return console_of([&](lpstage::Reading& r) {
        lpstage::sort_names(r, static_cast<std::int32_t>(names.size()) - 1, names.data(), index.data());
        last_sorted = r.indexes;
    });
}

// "R" and the number, blank-padded to 8 characters.
Name numbered_name(int number) {
    char text[16];  // name_of reads the first 8
    std::snprintf(text, sizeof text, "R%-7d", number);
    return name_of(text);
}

// A table of k random names over a small alphabet, so that many repeat.
std::vector<Name> random_names(std::mt19937& rng, int k, int alphabet) {
    std::vector<Name> names(static_cast<std::size_t>(k) + 1, 0);
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    for (int i = 1; i <= k; ++i) {
        names[static_cast<std::size_t>(i)] = numbered_name(pick(rng));
    }
    return names;
}

TEST(Sort, LeavesTheExchangeSortsOrderAlsoAmongEqualNames) {
    std::mt19937 rng(7);
    for (int k : {0, 1, 2, 3, 5, 8, 17, 64, 100, 257, 1000}) {
        for (int alphabet : {1, 2, 5, 50, 100000}) {
            const auto names = random_names(rng, k, alphabet);
            std::vector<std::int32_t> index;
            sorted_messages(names, index);
            const auto expected = reference_sort(names);
            for (int i = 1; i <= k; ++i)
                ASSERT_EQ(index[i], expected[i]) << "k=" << k << " alphabet=" << alphabet << " slot " << i;
        }
    }
}

TEST(Sort, ReportsEachPairOfEqualNeighbours) {
    const Name a = name_of("A       "), b = name_of("B       ");
    const std::string message = " sort : duplicate entry ";
    std::vector<std::int32_t> index;
    EXPECT_EQ(sorted_messages({0}, index), "");
    EXPECT_EQ(sorted_messages({0, b, a}, index), "");
    EXPECT_EQ(sorted_messages({0, a, b, a}, index), message);
    EXPECT_EQ(sorted_messages({0, a, b, a, a}, index), message + message);
    // A blank name sorts like any other and can repeat too.
    const Name blank = lpstage::blank_name;
    EXPECT_EQ(sorted_messages({0, blank, a, blank}, index), message);
}

TEST(Sort, OrdersBytesAsUnsignedValuesWithoutFolding) {
    const std::vector<Name> names = {0,
                                     name_of("b       "),
                                     name_of("\xE9       "),
                                     name_of("B       "),
                                     name_of(" B      "),
                                     name_of("B1      ")};
    std::vector<std::int32_t> index;
    sorted_messages(names, index);
    EXPECT_EQ(index, (std::vector<std::int32_t>{0, 4, 3, 5, 1, 2}));
}

TEST(Search, AnswersWhatTheBinarySearchFinds) {
    std::mt19937 rng(11);
    for (int k : {1, 2, 3, 10, 99, 500}) {
        for (int alphabet : {1, 3, 40, 100000}) {
            const auto names = random_names(rng, k, alphabet);
            std::vector<std::int32_t> index;
            sorted_messages(names, index);
            for (int probe = 0; probe < alphabet + 3 && probe < 60; ++probe) {
                const Name key = numbered_name(probe);
                const std::int32_t found = search(key, names, index);
                ASSERT_EQ(found, reference_search(key, names, index))
                    << "k=" << k << " alphabet=" << alphabet << " probe " << probe;
                bool present = false;
                for (int i = 1; i <= k; ++i) present |= names[i] == key;
                EXPECT_EQ(found != 0, present);
            }
        }
    }
}

TEST(Search, FindsTheSlotTheBinarySearchReachesAmongDuplicates) {
    // Five equal names: the first probe (slot 3 of 5) answers.
    const Name a = name_of("A       ");
    const std::vector<Name> names = {0, a, a, a, a, a};
    std::vector<std::int32_t> index;
    sorted_messages(names, index);
    EXPECT_EQ(search(a, names, index), index[3]);
}

TEST(Search, NeverFindsABlankNameOrAnythingInAnEmptyTable) {
    const std::vector<Name> names = {0, lpstage::blank_name, name_of("X       ")};
    std::vector<std::int32_t> index;
    sorted_messages(names, index);
    EXPECT_EQ(search(lpstage::blank_name, names, index), 0);
    EXPECT_EQ(search(name_of("X       "), names, index), 2);
    EXPECT_EQ(search(name_of("X       "), {0}, {0}), 0);
    EXPECT_EQ(search(name_of("x       "), names, index), 0);
}

}  // namespace
