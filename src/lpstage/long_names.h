// Names longer than 8 bytes, which only free-format MPS has. Each distinct
// one is kept once in a pool and gets a key of its own: a blank in its first
// byte and its number below, which no short free-format name has (a
// free-format name never starts with a blank). Short names keep their 8-byte
// keys, so a file that only has short names reads as in fixed format.
#pragma once

#include <cstddef>
#include <string>

#include "lpstage/model.h"

namespace lpstage {

inline constexpr std::size_t longest_name = 255;

// Whether this reading has a long name: only then do keys need the pool to
// be ordered, and the plain integer order holds otherwise.
extern bool long_names_in_use;

inline bool is_long_name(Name key) { return long_names_in_use && (key >> 56) == 0x20 && key != blank_name; }

// The key of text[0..length) (1 to 255 bytes): its 8 bytes blank-padded when
// they fit, else the pool's key. False only when memory runs out.
bool name_key(const char* text, std::size_t length, Name& key);

// The name's bytes without the blanks that pad a short name.
std::string name_text(Name key);

// Byte-by-byte order of the names as if blank-padded to equal length, which
// for short names is the order of their keys.
bool name_less(Name a, Name b);

// Empties the pool: a reading starts with none.
void clear_long_names();

}  // namespace lpstage
