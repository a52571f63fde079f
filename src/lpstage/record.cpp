#include "lpstage/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "lpstage/console.h"

namespace lpstage {

MpsRecord rec;

namespace {

// The input is read in large blocks; a line is cut out of the block, and only
// its first columns are kept, however long it is.
constexpr std::size_t block_size = 1 << 20;
constexpr std::size_t kept_columns = 80;

char block[block_size];
std::size_t block_pos = 0, block_end = 0;
int input = -1;
bool at_end = false;   // the file has no more bytes
bool failed = false;   // a read error was reported
char input_name[160];

// The current line: 80 columns, blank-padded, plus one byte to see a CR that
// stands right before the line end of a line of exactly 80 columns.
char line[kept_columns + 1];
long line_number = 0;
bool pushed = false;

bool refill() {
    for (;;) {
        ssize_t got = ::read(input, block, block_size);
        if (got > 0) {
            block_pos = 0;
            block_end = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            at_end = true;
            return false;
        }
        if (errno == EINTR) continue;
        failed = true;
        sayf(" rdmps : cannot read input file %s after line %ld : %s ", input_name, line_number,
             std::strerror(errno));
        return false;
    }
}

// Consumes the next line into `line`; false at the end of the file or on a
// read error.
bool fetch_line() {
    if (pushed) {
        pushed = false;
        return true;
    }
    if (failed || (at_end && block_pos == block_end)) return false;
    std::size_t kept = 0;
    std::size_t length = 0;
    bool any = false;
    for (;;) {
        if (block_pos == block_end && !refill()) break;
        any = true;
        const char* start = block + block_pos;
        const std::size_t avail = block_end - block_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        const std::size_t piece = lf ? static_cast<std::size_t>(lf - start) : avail;
        if (kept < sizeof line) {
            const std::size_t take = std::min(piece, sizeof line - kept);
            std::memcpy(line + kept, start, take);
            kept += take;
        }
        length += piece;
        if (lf) {
            block_pos += piece + 1;
            break;
        }
        block_pos = block_end;
    }
    if (failed || !any) return false;
    // A CR that ends the line belongs to its line end.
    if (length > 0 && length <= sizeof line && line[length - 1] == '\r') --length;
    const std::size_t used = std::min(length, kept_columns);
    std::memset(line + used, ' ', kept_columns - used);
    ++line_number;
    return true;
}

bool matches(const char* word, int nchar) { return std::memcmp(line, word, nchar) == 0; }

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Position of the first significant digit as a power of ten, from the
// mantissa digits and the exponent: tells an underflow from an overflow.
long magnitude(const char* mantissa, std::size_t length, long exponent) {
    long integer_digits = 0;
    while (integer_digits < static_cast<long>(length) && mantissa[integer_digits] != '.')
        ++integer_digits;
    long place = integer_digits - 1;
    for (std::size_t i = 0; i < length; ++i) {
        if (mantissa[i] == '.') continue;
        if (mantissa[i] != '0') return place + exponent;
        --place;
    }
    return 0;
}

void report_field(const char* problem, const char* columns, const char* field) {
    char shown[13];
    for (int i = 0; i < 12; ++i) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        shown[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
    shown[12] = '\0';
    sayf(" rdmps : line %ld of %s : columns %s %s: \"%s\" ", line_number, input_name, columns,
         problem, shown);
}

bool read_value(const char* field, const char* columns, double& value) {
    switch (read_number(field, value)) {
    case NumberRead::ok: return true;
    case NumberRead::not_a_number: report_field("hold no number", columns, field); return false;
    case NumberRead::too_large: report_field("hold a number too large", columns, field); return false;
    }
    return false;
}

}  // namespace

// Powers of ten that doubles hold exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

NumberRead read_number(const char* field, double& value) {
    // Blanks count for nothing; what remains is [sign] digits with at most one
    // point, then an optional exponent: E, e, D or d with an optionally signed
    // integer, or a sign directly followed by an integer.
    char text[12];
    std::size_t length = 0;
    for (int i = 0; i < 12; ++i)
        if (field[i] != ' ') text[length++] = field[i];
    if (length == 0) {
        value = 0;
        return NumberRead::ok;
    }
    std::size_t pos = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') ++pos;
    const std::size_t mantissa_start = pos;
    std::size_t digits = 0, points = 0, fraction_digits = 0;
    std::uint64_t mantissa = 0;  // at most 12 digits: exact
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
            exponent = exponent * 10 + (text[pos] - '0');  // at most 10 digits fit the field
        }
        if (exponent_negative) exponent = -exponent;
    }
    // The mantissa is exact, and so is a power of ten up to 1e22: one
    // multiplication or division of the two is correctly rounded.
    const long scale = exponent - static_cast<long>(fraction_digits);
    if (scale >= -22 && scale <= 22) {
        const double m = static_cast<double>(mantissa);
        const double absolute = scale < 0 ? m / exact_powers[-scale] : m * exact_powers[scale];
        value = negative ? -absolute : absolute;
        return NumberRead::ok;
    }
    // Otherwise from_chars finds the nearest double, from the number rewritten
    // in its form: [-]digits[.digits]e[-]digits.
    char normal[48];
    std::size_t out = 0;
    if (negative) normal[out++] = '-';
    if (text[mantissa_start] == '.') normal[out++] = '0';
    for (std::size_t i = mantissa_start; i < mantissa_end; ++i) normal[out++] = text[i];
    normal[out++] = 'e';
    const char* last = std::to_chars(normal + out, normal + sizeof normal, exponent).ptr;
    double parsed = 0;
    auto result = std::from_chars(normal, last, parsed, std::chars_format::scientific);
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

bool open_input(const char* name) {
    std::snprintf(input_name, sizeof input_name, "%s", name);
    block_pos = block_end = 0;
    at_end = failed = pushed = false;
    line_number = 0;
    input = ::open(name, O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        sayf(" rdmps : cannot open input file %s : %s ", input_name, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(input, &st) == 0 && S_ISDIR(st.st_mode)) {
        sayf(" rdmps : cannot open input file %s : it is a folder ", input_name);
        close_input();
        return false;
    }
    return true;
}

void close_input() {
    if (input >= 0) ::close(input);
    input = -1;
}

void push_back() { pushed = true; }

bool next_record(const char* section) {
    do {
        if (!fetch_line()) {
            if (!failed)
                sayf(" rdmps : end of file %s after line %ld inside the %s section ", input_name,
                     line_number, section);
            return false;
        }
    } while (line[0] == '*');
    std::memcpy(rec.code, line, 3);
    rec.name1 = name_of(line + 4);
    rec.name2 = name_of(line + 14);
    rec.name3 = name_of(line + 39);
    return read_value(line + 24, "25-36", rec.value1) && read_value(line + 49, "50-61", rec.value2);
}

bool RDC1(const char* word, int nchar) {
    for (;;) {
        if (!fetch_line()) {
            if (!failed)
                sayf(" rdmps : end of file %s after line %ld while looking for %.*s ", input_name,
                     line_number, nchar, word);
            return false;
        }
        if (matches(word, nchar)) return true;
        say(" Did not find expected word ");
    }
}

bool RDC2(const char* word, int nchar) {
    if (!fetch_line()) return false;
    if (matches(word, nchar)) return true;
    push_back();
    return false;
}

bool read_line80(char out[80]) {
    if (!fetch_line()) return false;
    std::memcpy(out, line, kept_columns);
    return true;
}

}  // namespace lpstage
