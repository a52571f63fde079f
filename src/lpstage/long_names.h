// Names longer than 8 bytes, which only free-format MPS has. Each distinct
// one is kept once in a pool and gets a key of its own: a blank in its first
// byte and its number below, which no short free-format name has (a
// free-format name never starts with a blank). Short names keep their 8-byte
// keys, so a file that only has short names reads as in fixed format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lpstage/name.h"

namespace lpstage {

inline constexpr std::size_t longest_name = 255;

// The pool of one staged LP's long names.
struct LongNames {
    std::vector<char> pool;              // the names' bytes, one after the other
    std::vector<std::uint64_t> starts;   // name i is pool[starts[i], starts[i+1]): a pool of any size
    std::vector<std::uint32_t> buckets;  // open addressing: 1 + name number, 0 empty
    // Whether there is a long name: only then do keys need the pool to be
    // ordered, and the plain integer order holds otherwise.
    bool in_use = false;
};

inline bool is_long_name(const LongNames& names, Name key) {
    return names.in_use && (key >> 56) == 0x20 && key != blank_name;
}

// The most distinct long names a pool holds: their numbers, plus one, fill
// 32-bit buckets.
inline constexpr std::uint64_t most_long_names = UINT32_MAX - 1;

enum class NameKey { ok, no_memory, too_many };

// The key of text[0..length) (1 to 255 bytes): its 8 bytes blank-padded when
// they fit, else the pool's key. Fails only when memory runs out or the pool
// holds most_long_names names already.
NameKey name_key(LongNames& names, const char* text, std::size_t length, Name& key);

// The name's bytes without the blanks that pad a short name.
std::string name_text(const LongNames& names, Name key);

// Byte-by-byte order of the names as if blank-padded to equal length, which
// for short names is the order of their keys.
bool name_less(const LongNames& names, Name a, Name b);

// Empties the pool and gives its memory back.
void clear_long_names(LongNames& names);

}  // namespace lpstage
