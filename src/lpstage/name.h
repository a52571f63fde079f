// A name of a row or column as the tables keep it.
#pragma once

#include <cstdint>

namespace lpstage {

// A name: the 8 bytes of its field as one big-endian number, so that
// comparing numbers compares the names byte by byte as unsigned values.
using Name = std::uint64_t;

inline constexpr Name name_of(const char* field) {
    Name key = 0;
    for (int i = 0; i < 8; ++i) key = key << 8 | static_cast<unsigned char>(field[i]);
    return key;
}

inline constexpr Name blank_name = name_of("        ");

}  // namespace lpstage
