// Times the name index alone: building it (SORT) and finding names through it
// (SEARCH) for random 8-byte names, for names crafted to collide under a
// fixed multiplicative hash (i * C^-1 mod 2^64), and for short blank-padded
// numbers as in nw04. Prints one line per kind and size.
//
//   name_index [ROWS...]      (default 60000 320000 600000)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lpstage/names.h"

namespace {

using lpstage::Name;
using Clock = std::chrono::steady_clock;

// The inverse of 0x9E3779B97F4A7C15 modulo 2^64, by Newton's iteration.
std::uint64_t inverse(std::uint64_t c) {
    std::uint64_t x = c;
    for (int i = 0; i < 6; ++i) x *= 2 - c * x;
    return x;
}

// A key a fixed-format line can carry: no line break or carriage return.
bool writable(Name key) {
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(key >> (8 * i));
        if (byte == '\n' || byte == '\r') return false;
    }
    return key != lpstage::blank_name;
}

std::vector<Name> names_of(const std::string& kind, std::int32_t k) {
    std::vector<Name> names(static_cast<std::size_t>(k) + 1, 0);
    std::mt19937_64 rng(42);
    const std::uint64_t cinv = inverse(0x9E3779B97F4A7C15ull);
    std::uint64_t i = 0;
    for (std::int32_t n = 1; n <= k; ++n) {
        Name key;
        do {
            ++i;
            if (kind == "random") key = rng();
            else if (kind == "crafted") key = i * cinv;
            else key = lpstage::name_of((std::to_string(i) + "        ").c_str());
        } while (!writable(key));
        names[static_cast<std::size_t>(n)] = key;
    }
    return names;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void measure(const std::string& kind, std::int32_t k) {
    const std::vector<Name> names = names_of(kind, k);
    std::vector<std::int32_t> index(names.size(), 0);
    static lpstage::NameIndexes indexes;
    std::int32_t duplicates = 0;
    auto start = Clock::now();
    if (!lpstage::SORT(indexes, k, names.data(), index.data(), duplicates)) std::exit(1);
    const double build = seconds_since(start);

    // Lookups of present names in a random order, as COLUMNS makes them.
    constexpr int lookups = 4'000'000;
    std::vector<Name> keys(lookups);
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> pick(1, k);
    for (Name& key : keys) key = names[static_cast<std::size_t>(pick(rng))];
    std::int64_t sum = 0;
    start = Clock::now();
    for (Name key : keys) {
        std::int32_t slot = 0;
        lpstage::SEARCH(indexes, key, names.data(), index.data(), 1, k, slot);
        sum += slot;
    }
    const double search = seconds_since(start);
    std::int64_t longest = -1;  // -1: no hash
    for (const lpstage::NameHash& hash : indexes.hashes)
        if (hash.index == index.data()) longest = hash.longest;
    std::printf("%-8s %8d names: SORT %8.2f ms, SEARCH %6.1f ns, longest probe %lld (check %lld)\n",
                kind.c_str(), k, build * 1e3, search / lookups * 1e9, static_cast<long long>(longest),
                static_cast<long long>(sum % 1000));
    lpstage::forget_name_hashes(indexes);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<std::int32_t>(std::atol(argv[i])));
    if (sizes.empty()) sizes = {60'000, 320'000, 600'000};
    for (std::int32_t k : sizes)
        for (const char* kind : {"random", "short", "crafted"}) measure(kind, k);
}
