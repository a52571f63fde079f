// A large name index builds its hash on several threads, a region of the
// slots each, the names whose probe leaves a region put in last: every
// search answers as when one thread built it, with distinct names (the hash
// alone) and with repeated ones (the hash of the sorted index), and a
// repeated name or blank is seen by the build wherever it lies.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

#include "lpstage/names.h"

using lpstage::Name;
using lpstage::NameIndexes;

namespace {

Name numbered(const char* prefix, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%07d", prefix, number);
    return lpstage::name_of(text);
}

// SEARCH's answer for every name of the table and for as many absent ones,
// the hash built on `threads` threads, and then the count of duplicates.
std::vector<std::int32_t> answers(const std::vector<Name>& names, unsigned threads) {
    NameIndexes indexes;
    indexes.build_threads = threads;
    const auto k = static_cast<std::int32_t>(names.size()) - 1;
    std::vector<std::int32_t> index(names.size());
    std::int32_t duplicates = 0;
    EXPECT_TRUE(lpstage::SORT(indexes, k, names.data(), index.data(), duplicates));
    // The hash holds each name once and nothing else: a slot left unfilled
    // would still hold a name of an earlier build (which costs searches
    // their time, though not their answers).
    std::set<Name> distinct(names.begin() + 1, names.end());
    distinct.erase(lpstage::blank_name);  // never put in a hash
    std::size_t held = 0;
    for (const lpstage::NameHash& hash : indexes.hashes)
        if (hash.index == index.data())
            for (const lpstage::NameSlot& slot : hash.slots) held += slot.slot != 0;
    EXPECT_EQ(held, distinct.size()) << threads << " threads";
    std::vector<std::int32_t> found;
    for (std::int32_t i = 1; i <= k; ++i) {
        std::int32_t result = -1, absent = -1;
        lpstage::SEARCH(indexes, names[static_cast<std::size_t>(i)], names.data(), index.data(), 1, k,
                        result);
        lpstage::SEARCH(indexes, numbered("N", i), names.data(), index.data(), 1, k, absent);
        found.push_back(result);
        EXPECT_EQ(absent, 0);
    }
    found.push_back(duplicates);
    lpstage::forget_name_hashes(indexes);
    return found;
}

TEST(LargeHash, BuiltOnSeveralThreadsAnswersAsOnOne) {
    // 600,000 names: a hash of 2^21 slots, 32 MiB.
    std::vector<Name> names{0};
    for (long long i = 1; i <= 600'000; ++i)
        names.push_back(numbered("C", static_cast<int>(i * 7919 % 600'001)));
    const auto distinct = answers(names, 4);
    ASSERT_EQ(distinct.back(), 0);
    for (std::size_t i = 0; i + 1 < distinct.size(); ++i)
        ASSERT_EQ(distinct[i], static_cast<std::int32_t>(i + 1));
    // Parts that do not divide the slots evenly: the last region takes what
    // the division leaves (52 slots for 100 parts), and the names whose
    // buckets lie there.
    EXPECT_EQ(answers(names, 100), distinct);
    // Two blank names, one in the first part's names and one far on: one
    // duplicate, as on one thread.
    std::vector<Name> blanks = names;
    blanks[10] = blanks[590'000] = lpstage::blank_name;
    const auto two_blanks = answers(blanks, 4);
    EXPECT_EQ(two_blanks.back(), 1);
    EXPECT_EQ(two_blanks, answers(blanks, 1));
    // Many repeated, each far from its first.
    for (int i = 1; i <= 1000; ++i) names.push_back(names[static_cast<std::size_t>(i * 31)]);
    EXPECT_EQ(answers(names, 4), answers(names, 1));
}

}  // namespace
