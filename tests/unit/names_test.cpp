// The name index: where names repeat, SORT must leave exactly the order of
// the diminishing-gap exchange sort (it decides which of equal names a lookup
// finds) and its messages; SEARCH must answer what the binary search through
// the ascending order answers, whatever the names (crafted to collide, short
// and blank-padded, long, repeated, blank), for whole indexes and parts.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lpstage/long_names.h"
#include "lpstage/names.h"
#include "lpstage/sections.h"
#include "support.h"

using lpstage::Name;
using lpstage::name_of;
using lpstage::NameIndexes;
using testing_support::console_of;

namespace {

// The pool of the long names the tests make, which orders them.
lpstage::LongNames pool;

bool less(Name a, Name b) { return lpstage::name_less(pool, a, b); }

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
                if (less(names[index[i + gap]], names[index[i]])) {
                    std::swap(index[i], index[i + gap]);
                    last = i;
                }
            if (last == 0) break;
            limit = last - gap;
        }
    }
    return index;
}

// The binary search through index[lo..hi] step by step, as a reference.
std::int32_t reference_search(Name key, const std::vector<Name>& names,
                              const std::vector<std::int32_t>& index, std::int32_t lo, std::int32_t hi) {
    if (key == lpstage::blank_name) return 0;
    while (lo < hi) {
        const std::int32_t mid = (lo + hi) / 2;
        if (less(key, names[index[mid]])) hi = std::min(hi - 1, mid);
        else if (key == names[index[mid]]) return index[mid];
        else lo = std::max(lo + 1, mid);
    }
    if (hi < lo) return 0;
    return names[index[lo]] == key ? index[lo] : 0;
}

std::int32_t size_of(const std::vector<Name>& names) { return static_cast<std::int32_t>(names.size()) - 1; }

std::int32_t search(const NameIndexes& indexes, Name key, const std::vector<Name>& names,
                    const std::vector<std::int32_t>& index, std::int32_t lo, std::int32_t hi) {
    std::int32_t result = -1;
    lpstage::SEARCH(indexes, key, names.data(), index.data(), lo, hi, result);
    return result;
}

std::int32_t search(const NameIndexes& indexes, Name key, const std::vector<Name>& names,
                    const std::vector<std::int32_t>& index) {
    return search(indexes, key, names, index, 1, size_of(names));
}

// SORT as a reading calls it, with its messages, over indexes of the test's own.
bool sort_in(lpstage::Reading& r, NameIndexes& indexes, std::int32_t k, const Name* names,
             std::int32_t* index) {
    std::swap(r.indexes, indexes);
    std::swap(r.lp->long_names, pool);
    const bool sorted = lpstage::sort_names(r, k, names, index);
    std::swap(r.lp->long_names, pool);
    std::swap(r.indexes, indexes);
    indexes.long_names = &pool;
    return sorted;
}

std::string sorted_messages(NameIndexes& indexes, const std::vector<Name>& names,
                            std::vector<std::int32_t>& index) {
    index.assign(names.size(), 0);
    bool sorted = false;
    std::string messages = console_of([&](lpstage::Reading& r) {
        sorted = sort_in(r, indexes, size_of(names), names.data(), index.data());
    });
    EXPECT_TRUE(sorted);
    return messages;
}

// The index as a binary search sees it: the hash over the names forgotten,
// as when their table moves.
void forget(NameIndexes& indexes, const std::vector<Name>& names) {
    lpstage::forget_name_hashes(indexes, names.data(), names.data() + names.size() - 1);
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
            NameIndexes indexes;
            indexes.long_names = &pool;
            const auto names = random_names(rng, k, alphabet);
            std::vector<std::int32_t> index;
            sorted_messages(indexes, names, index);
            forget(indexes, names);
            const auto expected = reference_sort(names);
            for (int i = 1; i <= k; ++i)
                ASSERT_EQ(index[i], expected[i]) << "k=" << k << " alphabet=" << alphabet << " slot " << i;
        }
    }
}

TEST(Sort, ReportsEachPairOfEqualNeighbours) {
    const Name a = name_of("A       "), b = name_of("B       ");
    const std::string message = " sort : duplicate entry ";
    const Name blank = lpstage::blank_name;
    const struct {
        std::vector<Name> names;
        int messages;
    } cases[] = {
        {{0}, 0},
        {{0, b, a}, 0},
        {{0, a, b, a}, 1},
        {{0, a, b, a, a}, 2},
        // A blank name sorts like any other and can repeat too.
        {{0, blank, a, blank}, 1},
        {{0, blank, a, b}, 0},
        {{0, blank, blank, blank, a, a}, 3},
    };
    for (const auto& c : cases) {
        NameIndexes indexes;
        indexes.long_names = &pool;
        std::vector<std::int32_t> index;
        std::string expected;
        for (int i = 0; i < c.messages; ++i) expected += message;
        EXPECT_EQ(sorted_messages(indexes, c.names, index), expected) << c.names.size() - 1 << " names";
    }
}

TEST(Sort, OrdersBytesAsUnsignedValuesWithoutFolding) {
    const std::vector<Name> names = {0,
                                     name_of("b       "),
                                     name_of("\xE9       "),
                                     name_of("B       "),
                                     name_of(" B      "),
                                     name_of("B1      ")};
    NameIndexes indexes;
    indexes.long_names = &pool;
    std::vector<std::int32_t> index;
    sorted_messages(indexes, names, index);
    forget(indexes, names);
    EXPECT_EQ(index, (std::vector<std::int32_t>{0, 4, 3, 5, 1, 2}));
}

// The inverse of an odd number modulo 2^64, by Newton's iteration.
std::uint64_t inverse(std::uint64_t c) {
    std::uint64_t x = c;
    for (int i = 0; i < 6; ++i) x *= 2 - c * x;
    return x;
}

// The tables the answers are checked on; keys are their names or, for long
// names, the pool's keys.
struct NameTable {
    const char* what;
    std::vector<Name> names;
    std::int64_t probe_limit = 256;
};

std::vector<NameTable> name_tables() {
    std::mt19937 rng(11);
    std::vector<NameTable> tables;
    for (int k : {1, 2, 3, 10, 99, 500})
        for (int alphabet : {1, 3, 40, 100000})
            tables.push_back({"random names over an alphabet", random_names(rng, k, alphabet)});
    // Keys i * C^-1 mod 2^64 collide in one bucket of a fixed multiplicative
    // hash by C.
    NameTable crafted{"crafted keys", {0}};
    const std::uint64_t c = 0x9E3779B97F4A7C15ull, cinv = inverse(c);
    for (std::uint64_t i = 1; i <= 3000; ++i) crafted.names.push_back(i * cinv);
    tables.push_back(crafted);
    crafted.what = "crafted keys, repeated";
    for (std::uint64_t i = 1; i <= 3000; i += 7) crafted.names.push_back(i * cinv);
    tables.push_back(crafted);
    // Short blank-padded names: the bytes that differ are the first ones.
    NameTable short_names{"short names", {0}};
    for (int i = 1; i <= 2000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%-8d", i);
        short_names.names.push_back(name_of(text));
    }
    tables.push_back(short_names);
    // With no name allowed off its bucket every seed fails: the hash is left
    // out and the binary search answers.
    tables.push_back({"no hash, distinct", random_names(rng, 300, 100000), 0});
    tables.push_back({"no hash, repeated", random_names(rng, 300, 40), 0});
    return tables;
}

// Every name of the table and some that are not there, through the whole
// index and through parts of it.
void expect_binary_search_answers(const NameTable& table) {
    NameIndexes indexes;
    indexes.long_names = &pool;
    indexes.probe_limit = table.probe_limit;
    const auto& names = table.names;
    const std::int32_t k = size_of(names);
    std::vector<std::int32_t> index;
    sorted_messages(indexes, names, index);
    const auto sorted = reference_sort(names);
    std::vector<Name> keys(names.begin() + 1, names.end());
    for (int i = 0; i < 50; ++i) keys.push_back(numbered_name(100000 + i));
    keys.push_back(name_of("R       "));
    for (Name key : keys) {
        ASSERT_EQ(search(indexes, key, names, index), reference_search(key, names, sorted, 1, k))
            << table.what << ", k=" << k;
        const bool present = std::find(names.begin() + 1, names.end(), key) != names.end();
        EXPECT_EQ(search(indexes, key, names, index) != 0, present) << table.what;
    }
    const std::pair<std::int32_t, std::int32_t> parts[] = {{1, k / 2}, {k / 3 + 1, k}, {2, k - 1}, {k, k}};
    for (auto [lo, hi] : parts) {
        for (std::size_t i = 0; i < keys.size(); i += 1 + keys.size() / 40)
            ASSERT_EQ(search(indexes, keys[i], names, index, lo, hi),
                      reference_search(keys[i], names, sorted, lo, hi))
                << table.what << ", k=" << k << ", part " << lo << ".." << hi;
    }
}

TEST(Search, AnswersWhatTheBinarySearchFindsWhateverTheNames) {
    for (const NameTable& table : name_tables()) expect_binary_search_answers(table);
}

TEST(Search, OrdersLongNamesByTheirText) {
    // Long names get pool keys in the order they are met, unlike their text.
    lpstage::clear_long_names(pool);
    NameTable table{"long names", {0}};
    for (const char* text : {"zeta_long_name", "R5", "alpha_long_name", "R5", "R55555555", "R5555555",
                             "alpha_long_name", "mid", "beta_long_name_which_is_longer"}) {
        Name key = 0;
        ASSERT_EQ(lpstage::name_key(pool, text, std::string(text).size(), key), lpstage::NameKey::ok);
        table.names.push_back(key);
    }
    ASSERT_TRUE(pool.in_use);
    expect_binary_search_answers(table);
    table.names.erase(table.names.begin() + 3);  // one "R5" fewer
    table.names.erase(table.names.begin() + 5);  // one "alpha_long_name" fewer
    table.what = "long names, distinct";
    NameIndexes indexes;
    indexes.long_names = &pool;
    std::vector<std::int32_t> index;
    sorted_messages(indexes, table.names, index);
    forget(indexes, table.names);
    EXPECT_EQ(index, reference_sort(table.names));
    expect_binary_search_answers(table);
    lpstage::clear_long_names(pool);
}

TEST(Search, FindsTheSlotTheBinarySearchReachesAmongDuplicates) {
    // Five equal names: the first probe (slot 3 of 5) answers.
    const Name a = name_of("A       ");
    const std::vector<Name> names = {0, a, a, a, a, a};
    NameIndexes indexes;
    indexes.long_names = &pool;
    std::vector<std::int32_t> index;
    sorted_messages(indexes, names, index);
    EXPECT_EQ(search(indexes, a, names, index), index[3]);
}

TEST(Search, AnswersThroughAnIndexWhoseHashWasReplaced) {
    // A fourth index takes the oldest hash: the first is searched by binary
    // search from then on.
    std::mt19937 rng(5);
    NameIndexes indexes;
    indexes.long_names = &pool;
    std::vector<std::vector<Name>> tables;
    std::vector<std::vector<std::int32_t>> index(4);
    for (int t = 0; t < 4; ++t) tables.push_back(random_names(rng, 200, 100000));
    for (int t = 0; t < 4; ++t) sorted_messages(indexes, tables[t], index[t]);
    for (int t = 0; t < 4; ++t) {
        const auto sorted = reference_sort(tables[t]);
        for (int i = 1; i <= 200; ++i)
            ASSERT_EQ(search(indexes, tables[t][i], tables[t], index[t]),
                      reference_search(tables[t][i], tables[t], sorted, 1, 200))
                << "table " << t;
    }
    EXPECT_EQ(index[0], reference_sort(tables[0]));
}

TEST(Search, NeverFindsABlankNameOrAnythingInAnEmptyTable) {
    const Name x = name_of("X       "), blank = lpstage::blank_name;
    for (const std::vector<Name>& names :
         {std::vector<Name>{0, blank, x}, std::vector<Name>{0, blank, blank, x},
          std::vector<Name>{0, x, blank}}) {
        NameIndexes indexes;
        indexes.long_names = &pool;
        std::vector<std::int32_t> index;
        sorted_messages(indexes, names, index);
        EXPECT_EQ(search(indexes, blank, names, index), 0);
        EXPECT_EQ(search(indexes, x, names, index),
                  std::find(names.begin() + 1, names.end(), x) - names.begin());
        EXPECT_EQ(search(indexes, name_of("x       "), names, index), 0);
    }
    NameIndexes indexes;
    indexes.long_names = &pool;
    EXPECT_EQ(search(indexes, x, {0}, {0}), 0);
}

#if defined(__SANITIZE_ADDRESS__)
#define LPSTAGE_NO_ADDRESS_LIMIT 1  // the sanitizer's shadow memory needs the address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LPSTAGE_NO_ADDRESS_LIMIT 1
#endif
#endif

TEST(Sort, StopsWithAMessageWhenTheHashFindsNoMemory) {
#ifdef LPSTAGE_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "no address-space limit under AddressSanitizer";
#else
    // In a child whose address space cannot hold the hash of 2^28 names
    // (8 GiB): SORT answers false with the message and touches neither
    // table, so these stand-ins are never read or written.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t{1} << 32;  // 4 GiB
        ::setrlimit(RLIMIT_AS, &limit);
        NameIndexes indexes;
        indexes.long_names = &pool;
        Name names[2] = {0, 0};
        std::int32_t index[2] = {0, 0};
        bool sorted = true;
        const std::string said =
            console_of([&](lpstage::Reading& r) { sorted = sort_in(r, indexes, 1 << 28, names, index); });
        const bool right = !sorted &&
                           said == " rdmps : out of memory for the name index of 268435456 names " &&
                           index[1] == 0;
        ::_exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

}  // namespace
