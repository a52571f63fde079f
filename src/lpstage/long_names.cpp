/*
 * Turns names into 64-bit keys and back. A name of up to 8 bytes is packed into the key itself; a
 * longer one is appended once to a pool and its key carries its number there, with a
 * linear-probing hash table to find repeats. Reading a long key back goes through the same pool,
 * so such a key means something only together with the LongNames that issued it, until that is
 * cleared.
 */
#include "lpstage/long_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace lpstage {

namespace {

constexpr Name long_tag = Name{0x20} << 56;

std::uint64_t hash_bytes(const char* text, std::size_t length) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ull;
    // Callers mask off the low bits for a bucket, so the high half is folded into them.
    return h ^ (h >> 32);
}

// starts holds one entry more than there are names, so number + 1 is valid for the last name too.
std::string_view pooled(const LongNames& x, std::uint64_t number) {
    return {x.pool.data() + x.starts[number],
            static_cast<std::size_t>(x.starts[number + 1] - x.starts[number])};
}

// size must be a power of two, since size - 1 serves as the mask. Pooled names are distinct, so
// placing them needs no comparison.
void rehash(LongNames& x, std::size_t size) {
    x.buckets.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i + 1 < x.starts.size(); ++i) {
        const std::string_view name = pooled(x, i);
        std::size_t at = hash_bytes(name.data(), name.size()) & mask;
        while (x.buckets[at] != 0) at = (at + 1) & mask;
        x.buckets[at] = static_cast<std::uint32_t>(i + 1);
    }
}

// The short name of a key: its 8 bytes less the padding blanks.
std::string_view short_text(const Name& key, char bytes[8]) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(key >> (56 - 8 * i));
    std::size_t length = 8;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return {bytes, length};
}

// A name's bytes: pooled for a long name, in bytes for a short one.
std::string_view view_of(const LongNames& x, Name key, char bytes[8]) {
    return is_long_name(x, key) ? pooled(x, key & ~long_tag) : short_text(key, bytes);
}

}  // namespace

NameKey name_key(LongNames& x, const char* text, std::size_t length, Name& key) {
    if (length == 8) {
        std::uint64_t word;
        std::memcpy(&word, text, 8);
        // The first byte must be the most significant, so that integer order of keys is byte order
        // of names.
        key = std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
        return NameKey::ok;
    }
    if (length < 8) {
        // The bytes from the top, the blanks of the padding below them.
        key = blank_name;
        for (std::size_t i = 0; i < length; ++i) {
            const int shift = static_cast<int>(56 - 8 * i);
            // "AB" sets the bytes at shifts 56 and 48 and gives 0x4142202020202020.
            key = (key & ~(Name{0xFF} << shift)) | Name{static_cast<unsigned char>(text[i])} << shift;
        }
        return NameKey::ok;
    }
    try {
        if (x.buckets.empty()) rehash(x, 1024);
        const std::size_t mask = x.buckets.size() - 1;
        std::size_t at = hash_bytes(text, length) & mask;
        for (; x.buckets[at] != 0; at = (at + 1) & mask) {
            const std::string_view name = pooled(x, x.buckets[at] - 1);
            if (name.size() == length && std::memcmp(name.data(), text, length) == 0) {
                key = long_tag | (x.buckets[at] - 1);
                return NameKey::ok;
            }
        }
        if (x.starts.empty()) x.starts.push_back(0);
        const std::uint64_t number = x.starts.size() - 1;
        // Tested before anything is appended, so a refused name leaves the pool as it was.
        if (number >= most_long_names) return NameKey::too_many;
        x.pool.insert(x.pool.end(), text, text + length);
        x.starts.push_back(x.pool.size());
        x.buckets[at] = static_cast<std::uint32_t>(number + 1);
        // At least half the buckets stay empty, so every probe ends: with 1024 buckets, the 512th
        // name makes starts 513 long, and 1026 > 1024 doubles the table.
        if (2 * x.starts.size() > x.buckets.size()) rehash(x, 2 * x.buckets.size());
        x.in_use = true;
        key = long_tag | number;
        return NameKey::ok;
    } catch (const std::bad_alloc&) {
        return NameKey::no_memory;
    }
}

std::string name_text(const LongNames& names, Name key) {
    char bytes[8];
    return std::string(view_of(names, key, bytes));
}

bool name_less(const LongNames& names, Name a, Name b) {
    // Long keys are numbered by first appearance, so their integer order says nothing about the
    // text.
    if (!is_long_name(names, a) && !is_long_name(names, b)) return a < b;
    char abytes[8], bbytes[8];
    const std::string_view x = view_of(names, a, abytes), y = view_of(names, b, bbytes);
    // Compared as if the shorter were padded with blanks.
    const std::size_t common = std::min(x.size(), y.size());
    const int order = std::memcmp(x.data(), y.data(), common);
    if (order != 0) return order < 0;
    // "ABCDEFGH" against "ABCDEFGHI" compares a blank with 'I' and sorts first.
    for (std::size_t i = common; i < std::max(x.size(), y.size()); ++i) {
        const auto cx = static_cast<unsigned char>(i < x.size() ? x[i] : ' ');
        const auto cy = static_cast<unsigned char>(i < y.size() ? y[i] : ' ');
        if (cx != cy) return cx < cy;
    }
    return false;
}

// Assigning a fresh object releases the buffers, where clear() on the vectors would keep their
// capacity.
void clear_long_names(LongNames& names) { names = LongNames{}; }

}  // namespace lpstage
