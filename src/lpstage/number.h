// A number field of an MPS record: 12 columns, blanks ignored anywhere, an
// optional exponent written with E, e, D or d, or as a bare sign after the
// digits; the value is the double nearest to the number written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpstage {

enum class NumberRead { ok, not_a_number, too_large };

// Reads field[0..12). On ok, value is set; a value beyond the doubles is
// too_large, one nearer to zero than any double reads as zero.
NumberRead read_number(const char* field, double& value);

// Powers of ten that doubles hold exactly.
inline constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common shape of a number of at most 12 characters, no blanks:
// [sign] digits with at most one point. True, with the value read_number
// gives for it (the same exact mantissa and one correctly rounded
// division), when text[0..length) has that shape. Inline: free-format
// reading calls it for every number.
inline bool read_plain_number(const char* text, std::size_t length, double& value) {
    if (length == 0 || length > 12) return false;
    const bool negative = text[0] == '-';
    std::size_t i = negative || text[0] == '+' ? 1 : 0;
    const std::size_t first = i;
    std::size_t point = length;  // where the point is, if any
    std::uint64_t mantissa = 0;  // at most 12 digits: exact
    for (; i < length; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
        } else if (text[i] == '.' && point == length) {
            point = i;
        } else {
            return false;
        }
    }
    if (length - first - (point != length ? 1 : 0) == 0) return false;  // no digit
    const std::size_t fraction_digits = point == length ? 0 : length - point - 1;
    const double m = static_cast<double>(mantissa);
    const double absolute = fraction_digits > 0 ? m / exact_powers[fraction_digits] : m;
    value = negative ? -absolute : absolute;
    return true;
}

// Reads a number of any length with the same grammar and rounding:
// text[0..length), no blanks.
NumberRead read_number_text(const char* text, std::size_t length, double& value);

}  // namespace lpstage
