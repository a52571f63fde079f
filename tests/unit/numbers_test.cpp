// Number fields: 12 columns, blanks ignored, Fortran-style exponents.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "lpstage/number.h"
#include "support.h"

using lpstage::NumberRead;
using lpstage::read_number;
using testing_support::same_bits;

namespace {

// A 12-column field from text, padded with blanks on the right.
std::string twelve(const std::string& text) { return (text + std::string(12, ' ')).substr(0, 12); }

struct Good {
    const char* field;
    double value;
};

TEST(NumberField, ReadsTheWrittenNumberNearest) {
    const Good cases[] = {
        {"          12", 12},
        {"12          ", 12},
        {"   1 2      ", 12},  // blanks inside count for nothing
        {"- 2.5       ", -2.5},
        {"            ", 0},
        {"1.5E3       ", 1500},
        {"1.5D3       ", 1500},
        {"1.5e+3      ", 1500},
        {"1.5d-3      ", 0.0015},
        {"1.5+3       ", 1500},  // sign-only exponent
        {"1.5-3       ", 0.0015},
        {"+.5         ", 0.5},
        {"5.          ", 5},
        {"0.1         ", 0.1},
        {"-1E-400     ", -0.0},  // underflow: the nearest double
        {"4.9E-324    ", 4.9e-324},
        {"1.7976931E30", 1.7976931e30},
        {"179769313486", 179769313486.0},
        {"-0          ", -0.0},
    };
    for (const auto& c : cases) {
        double value = 42;
        EXPECT_EQ(read_number(c.field, value), NumberRead::ok) << '"' << c.field << '"';
        EXPECT_TRUE(same_bits(value, c.value)) << '"' << c.field << "\" read as " << value;
    }
}

TEST(NumberField, RefusesWhatIsNoNumber) {
    const char* cases[] = {"1,5", "abc",   "1.2.3", "+",    "-",   ".",   "1E",    "1E+",
                           "E5",  "1e5.0", "1\t2",  "0x10", "inf", "nan", "1-2-3", "1.5 E 3 E"};
    for (const char* c : cases) {
        double value = 42;
        EXPECT_EQ(read_number(twelve(c).c_str(), value), NumberRead::not_a_number) << '"' << c << '"';
        EXPECT_EQ(value, 42) << "a refused field must not change the value";
    }
}

TEST(NumberField, RefusesAnyOtherByteAmongRightJustifiedDigits) {
    // Every byte that is no part of a number (not a digit, blank, point,
    // sign or exponent letter), in each of the last eight columns of a
    // right-justified field: the bytes beside '0' and '9' most of all.
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        if ((ch >= '0' && ch <= '9') || std::string_view(" .+-EeDd").find(ch) != std::string_view::npos) continue;
        for (int column = 4; column < 12; ++column) {
            char field[13] = "    12.45678";
            field[column] = ch;
            double value = 42;
            EXPECT_EQ(read_number(field, value), NumberRead::not_a_number)
                << "byte " << byte << " in column " << column + 1;
        }
    }
}

TEST(NumberField, RefusesANumberBeyondTheDoubles) {
    double value = 42;
    EXPECT_EQ(read_number(twelve("1E309").c_str(), value), NumberRead::too_large);
    EXPECT_EQ(read_number(twelve("-9.9D+999").c_str(), value), NumberRead::too_large);
    EXPECT_EQ(read_number(twelve("1.79E308").c_str(), value), NumberRead::ok);
    EXPECT_EQ(value, 1.79e308);
}

TEST(NumberField, OnlyItsTwelveColumnsCount) {
    // Columns 13 on are someone else's: a field is read from 12 bytes only.
    const char text[] = "123456789012345";
    double value = 0;
    EXPECT_EQ(read_number(text, value), NumberRead::ok);
    EXPECT_EQ(value, 123456789012.0);
}

}  // namespace

namespace {

TEST(NumberField, EveryFormReadsAsTheNearestDouble) {
    // Random fields of every shape, checked against strtod on the same number
    // written in C's own form.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit(0, 9), count(1, 9), exponent(-330, 330), form(0, 5);
    for (int n = 0; n < 200000; ++n) {
        std::string mantissa;
        const int total = count(rng);
        const int point = std::uniform_int_distribution<int>(-1, total)(rng);
        for (int i = 0; i < total; ++i) {
            if (i == point) mantissa += '.';
            mantissa += static_cast<char>('0' + digit(rng));
        }
        const bool negative = digit(rng) < 3;
        std::string c_form = (negative ? "-" : "") + mantissa;
        std::string field = c_form;
        const int which = form(rng);
        if (which > 0 && field.size() < 8) {
            const int e = exponent(rng) % (which == 1 ? 30 : 330);
            const std::string digits = std::to_string(std::abs(e));
            const std::string sign = e < 0 ? "-" : "+", minus = e < 0 ? "-" : "";
            const char* marks[] = {"", "E", "d", "e", "D", ""};
            field += marks[which];
            field += which >= 3 ? sign : minus;
            field += digits;
            c_form += 'e';
            c_form += minus;
            c_form += digits;
        }
        if (field.size() > 12) continue;
        const std::string padded = std::string(12 - field.size(), ' ') + field;
        double value = 0;
        ASSERT_EQ(read_number(padded.c_str(), value),
                  std::abs(std::strtod(c_form.c_str(), nullptr)) > 1.7976931348623157e308
                      ? NumberRead::too_large
                      : NumberRead::ok)
            << padded;
        if (value == 0 && std::strtod(c_form.c_str(), nullptr) == 0) continue;
        if (std::isinf(std::strtod(c_form.c_str(), nullptr))) continue;
        ASSERT_TRUE(same_bits(value, std::strtod(c_form.c_str(), nullptr))) << padded << " read as " << value;
    }
}

TEST(NumberField, PlainFieldsOfEveryWidthReadAsTheNearestDouble) {
    // [sign] digits [point digits] filling 1 to 12 columns, right-justified
    // or with blanks anywhere: the shapes of the quick reading and those just
    // beside it, against strtod on the same number.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> width(1, 12), digit(0, 9), coin(0, 3);
    for (int n = 0; n < 200000; ++n) {
        const int length = width(rng);
        std::string number;
        if (coin(rng) == 0) number += digit(rng) < 5 ? '-' : '+';
        const int point = std::uniform_int_distribution<int>(-1, length)(rng);
        while (static_cast<int>(number.size()) < length) {
            if (static_cast<int>(number.size()) == point) number += '.';
            else number += static_cast<char>('0' + digit(rng));
        }
        if (number.find_first_of("0123456789") == std::string::npos) continue;
        std::string field = number;
        const bool anywhere = coin(rng) == 0;  // blanks at the end or inside
        while (field.size() < 12)
            field.insert(anywhere ? std::uniform_int_distribution<std::size_t>(0, field.size())(rng) : 0, 1,
                         ' ');
        double value = 42;
        ASSERT_EQ(read_number(field.c_str(), value), NumberRead::ok) << '"' << field << '"';
        ASSERT_TRUE(same_bits(value, std::strtod(number.c_str(), nullptr)))
            << '"' << field << "\" read as " << value;
    }
}

TEST(NumberField, FieldsNearThePlainShapeReadAsTheirGrammarSays) {
    // Random 12-byte fields over blanks, digits, points, signs and two bytes
    // that are never part of a number: every field either reads as strtod
    // reads the same number or is refused, as a reference grammar decides.
    // Without blanks: [sign] digits with at most one point, then perhaps a
    // sign and an exponent; all blank reads as zero.
    const char alphabet[] = " 0123456789.+-\x00\xB0";
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2), weight(0, 9);
    for (int n = 0; n < 300000; ++n) {
        char field[12];
        // Mostly digits and leading blanks, so that most fields come close.
        const int blanks = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < 12; ++i)
            field[i] = i < blanks        ? ' '
                       : weight(rng) < 6 ? static_cast<char>('0' + weight(rng))
                                         : alphabet[pick(rng)];
        std::string text;
        for (char ch : field)
            if (ch != ' ') text += ch;
        std::size_t pos = text.empty() ? 0 : text[0] == '+' || text[0] == '-';
        const std::size_t begin = pos;
        int digits = 0, points = 0;
        for (; pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.');
             ++pos)
            text[pos] == '.' ? ++points : ++digits;
        const std::string mantissa = text.substr(begin, pos - begin);
        bool valid = digits > 0 && points <= 1;
        std::string exponent;
        if (valid && pos < text.size()) {
            exponent = text.substr(pos);
            valid = exponent.size() >= 2 && (exponent[0] == '+' || exponent[0] == '-') &&
                    exponent.find_first_not_of("0123456789", 1) == std::string::npos;
        }
        const std::string shown = std::string(field, 12);
        double value = 42;
        const NumberRead read = read_number(field, value);
        if (text.empty()) {
            ASSERT_EQ(read, NumberRead::ok) << '"' << shown << '"';
            ASSERT_TRUE(same_bits(value, 0.0)) << '"' << shown << '"';
            continue;
        }
        if (!valid) {
            ASSERT_EQ(read, NumberRead::not_a_number) << '"' << shown << '"';
            continue;
        }
        const std::string c_form =
            text.substr(0, begin) + mantissa + (exponent.empty() ? "" : "e" + exponent);
        const double expected = std::strtod(c_form.c_str(), nullptr);
        if (std::isinf(expected)) {
            ASSERT_EQ(read, NumberRead::too_large) << '"' << shown << '"';
            continue;
        }
        ASSERT_EQ(read, NumberRead::ok) << '"' << shown << '"';
        ASSERT_TRUE(same_bits(value, expected)) << '"' << shown << "\" read as " << value;
    }
}

}  // namespace

TEST(NumberText, ReadsAsTheFixedFieldReadsTheSameText) {
    // Free format hands over its numbers without blanks: the plain shortcut
    // and the reading of any length must give, for every text that fits 12
    // columns, what the fixed field gives for it right-justified, value and
    // verdict alike; and for a longer plain text the nearest double.
    const char alphabet[] = "0123456789.+-eED";
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2), weight(0, 9), length(1, 12);
    for (int n = 0; n < 300000; ++n) {
        std::string text(static_cast<std::size_t>(length(rng)), ' ');
        for (char& ch : text)
            ch = weight(rng) < 7 ? static_cast<char>('0' + weight(rng)) : alphabet[pick(rng)];
        double fixed = 42, plain = 43, any = 44;
        const NumberRead expected =
            read_number(std::string(12 - text.size(), ' ').append(text).c_str(), fixed);
        if (lpstage::read_plain_number(text.data(), text.size(), plain)) {
            ASSERT_EQ(expected, NumberRead::ok) << text;
            ASSERT_TRUE(same_bits(plain, fixed)) << text;
        }
        ASSERT_EQ(lpstage::read_number_text(text.data(), text.size(), any), expected) << text;
        if (expected == NumberRead::ok) {
            ASSERT_TRUE(same_bits(any, fixed)) << text;
        }
    }
    for (int n = 0; n < 20000; ++n) {
        std::string text = weight(rng) < 5 ? "-" : "";
        const int digits = std::uniform_int_distribution<int>(13, 40)(rng);
        for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + weight(rng));
        const std::size_t point = text.size() - static_cast<std::size_t>(weight(rng));
        text = text.substr(0, point) + "." + text.substr(point);
        double value = 0;
        ASSERT_EQ(lpstage::read_number_text(text.data(), text.size(), value), NumberRead::ok) << text;
        ASSERT_TRUE(same_bits(value, std::strtod(text.c_str(), nullptr))) << text;
    }
}
