// Number fields: 12 columns read as a formatted numeric field with no
// implied decimals, blanks ignored.

#include "lpstage/number.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace lpstage {

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Position of the first significant digit as a power of ten, from the
// mantissa digits and the exponent: tells an underflow from an overflow.
long magnitude(const char* mantissa, std::size_t length, long exponent) {
    long integer_digits = 0;
    while (integer_digits < static_cast<long>(length) && mantissa[integer_digits] != '.') ++integer_digits;
    long place = integer_digits - 1;
    for (std::size_t i = 0; i < length; ++i) {
        if (mantissa[i] == '.') continue;
        if (mantissa[i] != '0') return place + exponent;
        --place;
    }
    return 0;
}

// The bytes of x that are zero: 0x80 in each such byte, 0 in the others.
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
    return ~(((x & low7) + low7) | x | low7);
}

constexpr std::uint64_t every_byte(unsigned char c) { return std::uint64_t{0x0101010101010101} * c; }

// The number that eight digit values (0 to 9, the first in the lowest byte)
// write.
constexpr std::uint64_t eight_digits(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    return ((digits & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
            ((digits >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
           32;
}

// The most common fields of all: a blank one, and four blank columns, then
// [sign] digits with at most one point in the last eight, right-justified.
// Read eight columns at a time, without a branch on each: a field's length
// varies from one record to the next, and each mispredicted branch costs
// more than the work. The value is read_plain's: the same exact mantissa and
// the same division. False for any other field, which read_plain reads.
bool read_short_plain(const char* field, double& value) {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        std::uint32_t head;
        std::memcpy(&head, field, 4);
        if (head != 0x20202020) return false;
        std::uint64_t tail;  // column 5 in its lowest byte
        std::memcpy(&tail, field + 4, 8);
        constexpr std::uint64_t high = every_byte(0x80);
        const std::uint64_t blank = zero_bytes(tail ^ every_byte(' '));
        const std::uint64_t point = zero_bytes(tail ^ every_byte('.'));
        const std::uint64_t minus = zero_bytes(tail ^ every_byte('-'));
        const std::uint64_t sign = minus | zero_bytes(tail ^ every_byte('+'));
        const std::uint64_t shifted = tail ^ every_byte('0');  // a digit's byte holds its value
        const std::uint64_t digit = zero_bytes(shifted & every_byte(0xF0)) &
                                    zero_bytes(((shifted & every_byte(0x0F)) + every_byte(6)) & every_byte(0xF0));
        const std::uint64_t filled = ~blank & high;
        if (filled == 0) {
            value = 0;  // a blank field, as read_plain reads it
            return true;
        }
        const std::uint64_t first = filled & (0 - filled);  // the first column not blank
        if (blank != ((first - 1) & high) || (sign & ~first) != 0 || (point & (point - 1)) != 0 ||
            (filled & ~(digit | point | sign)) != 0 || digit == 0)
            return false;
        const std::uint64_t values = shifted & ((digit >> 7) * 0xFF);
        std::uint64_t mantissa = eight_digits(values);  // the point read as a 0
        int fraction_digits = 0;
        if (point) {
            const std::uint64_t after = values & ~(((point >> 7) << 8) - 1);
            const std::uint64_t fraction = eight_digits(after);
            mantissa = (mantissa - fraction) / 10 + fraction;
            fraction_digits = 7 - std::countr_zero(point) / 8;
        }
        const double m = static_cast<double>(mantissa);
        const double absolute = fraction_digits > 0 ? m / exact_powers[fraction_digits] : m;
        value = minus ? -absolute : absolute;
        return true;
    }
}

// The common shapes: a blank field, and [sign] digits with at most one
// point, right-justified, blanks only before it. Read in one pass with the
// full reading's arithmetic, so the value is the same; any other field is
// left to the full reading.
bool read_plain(const char* field, double& value) {
    int i = 0;
    constexpr int end = 12;
    while (i < end && field[i] == ' ') ++i;
    if (i == end) {
        value = 0;  // a blank field, as the full reading reads it
        return true;
    }
    const bool negative = field[i] == '-';
    if (negative || field[i] == '+') ++i;
    std::uint64_t mantissa = 0;            // at most 12 digits: exact
    int digits = 0, fraction_digits = -1;  // -1: no point yet
    for (; i < end; ++i) {
        const char ch = field[i];
        if (is_digit(ch)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(ch - '0');
            ++digits;
            if (fraction_digits >= 0) ++fraction_digits;
        } else if (ch == '.' && fraction_digits < 0) {
            fraction_digits = 0;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const double m = static_cast<double>(mantissa);
    const double absolute = fraction_digits > 0 ? m / exact_powers[fraction_digits] : m;
    value = negative ? -absolute : absolute;
    return true;
}

}  // namespace

namespace {

// The number without blanks: [sign] digits with at most one point, then an
// optional exponent: E, e, D or d with an optionally signed integer, or a
// sign directly followed by an integer.
NumberRead read_compact(const char* text, std::size_t length, double& value) {
    if (length == 0) {
        value = 0;
        return NumberRead::ok;
    }
    std::size_t pos = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') ++pos;
    const std::size_t mantissa_start = pos;
    std::size_t digits = 0, points = 0, fraction_digits = 0;
    std::uint64_t mantissa = 0;  // exact while it has at most 19 digits
    for (; pos < length && (is_digit(text[pos]) || text[pos] == '.'); ++pos) {
        if (text[pos] == '.') {
            ++points;
            continue;
        }
        ++digits;
        if (points) ++fraction_digits;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    }
    if (digits == 0 || points > 1) return NumberRead::not_a_number;
    const std::size_t mantissa_end = pos;
    long exponent = 0;
    if (pos < length) {
        const char mark = text[pos];
        if (mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') ++pos;
        else if (mark != '+' && mark != '-') return NumberRead::not_a_number;
        bool exponent_negative = false;
        if (pos < length && (text[pos] == '+' || text[pos] == '-')) exponent_negative = text[pos++] == '-';
        if (pos == length) return NumberRead::not_a_number;
        for (; pos < length; ++pos) {
            if (!is_digit(text[pos])) return NumberRead::not_a_number;
            // Past a million the value is zero or too large either way.
            if (exponent < 1'000'000) exponent = exponent * 10 + (text[pos] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    // The mantissa is exact, and so is a power of ten up to 1e22: one
    // multiplication or division of the two is correctly rounded.
    const long scale = exponent - static_cast<long>(fraction_digits);
    if (digits <= 19 && scale >= -22 && scale <= 22 && mantissa < (std::uint64_t{1} << 53)) {
        const double m = static_cast<double>(mantissa);
        const double absolute = scale < 0 ? m / exact_powers[-scale] : m * exact_powers[scale];
        value = negative ? -absolute : absolute;
        return NumberRead::ok;
    }
    // Otherwise from_chars finds the nearest double, from the number rewritten
    // in its form: [-]digits[.digits]e[-]digits.
    std::string normal;
    normal.reserve(mantissa_end - mantissa_start + 16);
    if (negative) normal += '-';
    if (text[mantissa_start] == '.') normal += '0';
    normal.append(text + mantissa_start, mantissa_end - mantissa_start);
    normal += 'e';
    normal += std::to_string(exponent);
    double parsed = 0;
    const char* last = normal.data() + normal.size();
    auto result = std::from_chars(normal.data(), last, parsed, std::chars_format::scientific);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude(text + mantissa_start, mantissa_end - mantissa_start, exponent) >= 0)
            return NumberRead::too_large;
        parsed = negative ? -0.0 : 0.0;  // nearer to zero than any double
    } else if (result.ec != std::errc() || result.ptr != last) {
        return NumberRead::not_a_number;
    }
    value = parsed;
    return NumberRead::ok;
}

}  // namespace

NumberRead read_number(const char* field, double& value) {
    if (read_short_plain(field, value) || read_plain(field, value)) return NumberRead::ok;
    // Blanks count for nothing.
    char text[12];
    std::size_t length = 0;
    for (int i = 0; i < 12; ++i)
        if (field[i] != ' ') text[length++] = field[i];
    return read_compact(text, length, value);
}

NumberRead read_number_text(const char* text, std::size_t length, double& value) {
    return read_compact(text, length, value);
}

}  // namespace lpstage
