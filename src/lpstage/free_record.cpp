#include "lpstage/free_record.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lpstage/long_names.h"
#include "lpstage/number.h"
#include "lpstage/reading.h"

namespace lpstage {

namespace {

bool is_space(char ch) { return ch == ' ' || ch == '\t'; }

// A record has at most 5 fields; one more is kept to tell that it has more.
constexpr int most_fields = 6;

struct Field {
    const char* text;
    std::size_t length;
    operator std::string_view() const { return {text, length}; }
    bool operator==(std::string_view other) const { return std::string_view(*this) == other; }
};

struct Fields {
    Field field[most_fields];  // the first `count` are set
    int count;                 // all the line has, also past most_fields
};

// The bytes of a word that are blanks or TABs: the high bit of each such
// byte, exactly (no carry crosses bytes).
std::uint64_t spaces_in(std::uint64_t word) {
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full, ones = 0x0101010101010101ull;
    const std::uint64_t blank = word ^ (ones * ' '), tab = word ^ (ones * '\t');
    const std::uint64_t blank_zero = ~(((blank & lows) + lows) | blank | lows);
    const std::uint64_t tab_zero = ~(((tab & lows) + lows) | tab | lows);
    return blank_zero | tab_zero;
}

// The high bits of the eight bytes gathered into the low eight bits, byte i
// to bit i (the partial products never meet, so nothing carries).
std::uint64_t gather(std::uint64_t highs) { return ((highs >> 7) * 0x0102040810204080ull) >> 56; }

// Lines of up to 64 bytes, the usual ones: a bit per byte, set for blanks,
// TABs and the bytes past the end; the fields are the runs of clear bits.
void split_short(const char* text, std::size_t length, Fields& fields) {
    std::uint64_t spaces = length < 64 ? ~std::uint64_t{0} << length : 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        spaces |= gather(spaces_in(word)) << i;
    }
    if (const std::size_t rest = length - i; rest > 0) {
        // The last bytes, from a word that ends with the line, blanks above.
        std::uint64_t word = 0x2020202020202020ull;
        if (length >= 8) {
            std::memcpy(&word, text + length - 8, 8);
            word = word >> (8 * (8 - rest)) | 0x2020202020202020ull << (8 * rest);
        } else {
            std::memcpy(&word, text, length);
        }
        spaces |= gather(spaces_in(word)) << i;
    }
    std::uint64_t words = ~spaces;
    fields.count = 0;
    while (words) {
        const int start = std::countr_zero(words);
        const int run = std::countr_one(words >> start);
        if (fields.count < most_fields)
            fields.field[fields.count] = Field{text + start, static_cast<std::size_t>(run)};
        ++fields.count;
        words &= run + start >= 64 ? 0 : ~std::uint64_t{0} << (start + run);
    }
}

void split(const char* text, std::size_t length, Fields& fields) {
    if (length <= 64) return split_short(text, length, fields);
    fields.count = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < length && is_space(text[i])) ++i;
        if (i == length) break;
        std::size_t end = i;
        while (end < length && !is_space(text[end])) ++end;
        if (fields.count < most_fields) fields.field[fields.count] = Field{text + i, end - i};
        ++fields.count;
        i = end;
    }
}

bool wrong_count(Reading& r, int expected, int found) {
    report_at_line(r, "expected %d fields, found %d ", expected, found);
    return false;
}

// Shows a field in a message: printable bytes as they are, others as '?'.
std::string_view shown(std::string_view field, char* out, std::size_t room) {
    const std::size_t length = field.size() < room ? field.size() : room;
    for (std::size_t i = 0; i < length; ++i) {
        const auto ch = static_cast<unsigned char>(field[i]);
        out[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
    return {out, length};
}

bool name(Reading& r, std::string_view field, Name& key) {
    if (field.size() > longest_name) {
        char text[longest_name];
        const std::string_view start = shown(field, text, sizeof text);
        report_at_line(r, "a name of %zu characters, more than %zu: \"%.*s...\" ", field.size(), longest_name,
                       static_cast<int>(start.size()), start.data());
        return false;
    }
    switch (name_key(r.lp->long_names, field.data(), field.size(), key)) {
    case NameKey::ok: return true;
    case NameKey::no_memory: report_at_line(r, "out of memory for the names "); return false;
    case NameKey::too_many:
        report_at_line(r, "more than %llu distinct names longer than 8 characters: too many for one reading ",
                       static_cast<unsigned long long>(most_long_names));
        return false;
    }
    return false;
}

// The longest number field: far more digits than a double tells apart, and
// a bound on what reading one costs.
constexpr std::size_t longest_number = 1024;

// A number of up to longest_number characters, read with the fixed field's
// grammar and rounding: one that fits 12 columns is read as that field,
// right-justified.
bool number(Reading& r, std::string_view field, int position, double& value) {
    if (field.size() > longest_number) {
        char text[64];
        const std::string_view start = shown(field, text, sizeof text);
        report_at_line(r, "field %d holds a number of %zu characters, more than %zu: \"%.*s...\" ", position,
                       field.size(), longest_number, static_cast<int>(start.size()), start.data());
        return false;
    }
    NumberRead read = NumberRead::ok;
    if (field.size() <= 12 && read_plain_number(field.data(), field.size(), value)) return true;
    if (field.size() <= 12) {
        char padded[12];
        std::memset(padded, ' ', sizeof padded);
        std::memcpy(padded + 12 - field.size(), field.data(), field.size());
        read = read_number(padded, value);
    } else {
        read = read_number_text(field.data(), field.size(), value);
    }
    if (read == NumberRead::ok) return true;
    char text[64];
    const std::string_view start = shown(field, text, sizeof text);
    report_at_line(r, "field %d %s: \"%.*s%s\" ", position,
                   read == NumberRead::too_large ? "holds a number too large" : "holds no number",
                   static_cast<int>(start.size()), start.data(), field.size() > start.size() ? "..." : "");
    return false;
}

// The type field of ROWS and BOUNDS stands where columns 2-3 of a fixed
// record stand.
bool type(Reading& r, std::string_view field) {
    if (field.size() > 2) {
        char text[16];
        const std::string_view start = shown(field, text, sizeof text);
        report_at_line(r, "a type has at most 2 characters, not \"%.*s\" ", static_cast<int>(start.size()),
                       start.data());
        return false;
    }
    r.rec.code[1] = field[0];
    r.rec.code[2] = field.size() > 1 ? field[1] : ' ';
    return true;
}

// The (row, value) pairs from field `first` on, into name2/value1 and
// name3/value2.
bool pairs(Reading& r, const Fields& f, int first) {
    MpsRecord& rec = r.rec;
    if (!name(r, f.field[first], rec.name2) || !number(r, f.field[first + 1], first + 2, rec.value1))
        return false;
    if (f.count - first < 4) return true;
    return name(r, f.field[first + 2], rec.name3) && number(r, f.field[first + 3], first + 4, rec.value2);
}

bool rows(Reading& r, const Fields& f) {
    if (f.count != 2) return wrong_count(r, 2, f.count);
    return type(r, f.field[0]) && name(r, f.field[1], r.rec.name1);
}

bool columns(Reading& r, const Fields& f) {
    MpsRecord& rec = r.rec;
    if (f.count == 3 && f.field[1] == "'MARKER'") {
        // As the fixed reader reads a MARKER line: a column with no entries.
        return name(r, f.field[0], rec.name1) && name(r, f.field[1], rec.name2) &&
               name(r, f.field[2], rec.name3);
    }
    if (f.count != 3 && f.count != 5) return wrong_count(r, f.count < 3 ? 3 : 5, f.count);
    return name(r, f.field[0], rec.name1) && pairs(r, f, 1);
}

// RHS and RANGES: an odd count starts with the set name.
bool sets(Reading& r, const Fields& f) {
    if (f.count < 2 || f.count > 5) return wrong_count(r, f.count < 2 ? 2 : 5, f.count);
    if (f.count % 2 == 0) return pairs(r, f, 0);
    return name(r, f.field[0], r.rec.name1) && pairs(r, f, 1);
}

// BOUNDS: type, set name (optional), column, and a value for the types that
// take one. The types only bounds standard applies are read only then (else
// the section ignores them, whatever their fields); MI, PL and BV may also
// carry a value, which is not used.
bool bounds(Reading& r, const Fields& f) {
    MpsRecord& rec = r.rec;
    if (!type(r, f.field[0])) return false;
    const std::string_view kind(rec.code + 1, 2);
    const bool standard = r.bounds == Bounds::standard;
    const bool extra_valued = standard && (kind == "UI" || kind == "LI" || kind == "SC");
    const bool extra_bare = standard && (kind == "MI" || kind == "PL" || kind == "BV");
    const bool valued = kind == "UP" || kind == "LO" || kind == "FX" || extra_valued;
    if (!valued && kind != "FR" && !extra_bare) return true;  // ignored by the section, whatever its fields
    const int without_set = valued ? 3 : 2;
    if (extra_bare && f.count == 4) {
        return name(r, f.field[1], rec.name1) && name(r, f.field[2], rec.name2) &&
               number(r, f.field[3], 4, rec.value1);
    }
    if (f.count != without_set && f.count != without_set + 1)
        return wrong_count(r, f.count < without_set ? without_set : without_set + 1 + extra_bare, f.count);
    const int column = f.count == without_set ? 1 : 2;
    if (column == 2 && !name(r, f.field[1], rec.name1)) return false;
    if (!name(r, f.field[column], rec.name2)) return false;
    return !valued || number(r, f.field[column + 1], column + 2, rec.value1);
}

}  // namespace

bool is_blank_line(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (!is_space(text[i])) return false;
    return true;
}

bool read_free_record(Reading& r, Section section) {
    const char* text = r.lines.text;
    MpsRecord& rec = r.rec;
    rec.code[0] = is_space(text[0]) ? ' ' : text[0];
    rec.code[1] = rec.code[2] = ' ';
    rec.name1 = rec.name2 = rec.name3 = blank_name;
    rec.value1 = rec.value2 = 0;
    if (rec.code[0] != ' ') return true;  // the keyword line that ends the section
    // Left unset but for the fields the line has: the line's cost is its fields'.
    Fields f;  // NOLINT: filled by split
    split(text, r.lines.length, f);
    switch (section) {
    case Section::rows: return rows(r, f);
    case Section::columns: return columns(r, f);
    case Section::rhs:
    case Section::ranges: return sets(r, f);
    case Section::bounds: return bounds(r, f);
    }
    return false;
}

}  // namespace lpstage
