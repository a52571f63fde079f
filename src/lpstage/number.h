// A number field of an MPS record: 12 columns, blanks ignored anywhere, an
// optional exponent written with E, e, D or d, or as a bare sign after the
// digits; the value is the double nearest to the number written.
#pragma once

#include <cstddef>

namespace lpstage {

enum class NumberRead { ok, not_a_number, too_large };

// Reads field[0..12). On ok, value is set; a value beyond the doubles is
// too_large, one nearer to zero than any double reads as zero.
NumberRead read_number(const char* field, double& value);

// Reads a number of any length with the same grammar and rounding:
// text[0..length), no blanks.
NumberRead read_number_text(const char* text, std::size_t length, double& value);

}  // namespace lpstage
