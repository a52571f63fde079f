// The data record of a section: a fixed-column line, or the fields of a
// free-format line, read into the reading's record.

#include <cstring>
#include <string>

#include "lpstage/free_record.h"
#include "lpstage/number.h"
#include "lpstage/reading.h"

namespace lpstage {

namespace {

constexpr std::size_t record_columns = 61;  // what a data record reads

[[gnu::cold, gnu::noinline]] void report_field(Reading& r, const char* problem, const char* columns,
                                               const char* field) {
    char shown[13];
    for (int i = 0; i < 12; ++i) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        shown[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
    shown[12] = '\0';
    report_at_line(r, "columns %s %s: \"%s\" ", columns, problem, shown);
}

bool read_value(Reading& r, const char* field, const char* columns, double& value) {
    switch (read_number(field, value)) {
    case NumberRead::ok: return true;
    case NumberRead::not_a_number: report_field(r, "hold no number", columns, field); return false;
    case NumberRead::too_large: report_field(r, "hold a number too large", columns, field); return false;
    }
    return false;
}

// The columns between the fields of a record. Fixed format keeps them
// blank; text in them means misplaced fields (free-format MPS, or a number
// wider than its field) that the fixed columns would silently misread.
struct Gap {
    int first, last;  // columns, counted from 1
    const char* columns;
};
constexpr Gap gaps[] = {
    {4, 4, "column 4"},        {13, 14, "columns 13-14"}, {23, 24, "columns 23-24"},
    {37, 39, "columns 37-39"}, {48, 49, "columns 48-49"},
};

// Prints the first gap that holds text and answers false; true if none does.
// An automatic reading notes a free-format record instead, and stops to read
// the file again.
[[gnu::cold, gnu::noinline]] bool report_gap(Reading& r) {
    const char* text = r.lines.text;
    for (const Gap& gap : gaps)
        for (int column = gap.first; column <= gap.last; ++column)
            if (text[column - 1] != ' ') {
                if (r.form == Format::automatic) {
                    r.free_found = true;
                    report_at_line(r,
                                   "text in %s: not fixed-format MPS; reading %s again as free-format MPS ",
                                   gap.columns, r.lines.name.c_str());
                } else {
                    report_at_line(r, "%s must be blank in fixed-format MPS (is this free-format MPS?) ",
                                   gap.columns);
                }
                return false;
            }
    return true;
}

bool gaps_blank(Reading& r) {
    // One test, without branches, for the usual case: every gap blank.
    unsigned any = 0;
    for (int column : {4, 13, 14, 23, 24, 37, 38, 39, 48, 49})
        any |= static_cast<unsigned char>(r.lines.text[column - 1]) ^ static_cast<unsigned char>(' ');
    return any == 0 || report_gap(r);
}

// A line that begins with a TAB and holds two fields or more after it, as
// every record of every section does: no fixed-format record (fixed format
// never indents with a TAB), and read by its columns it would end its section
// without a word, losing the records after it. A line of one word or none
// (a stray word, blanks and TABs) is left to end its section as it always
// did.
[[gnu::cold, gnu::noinline]] bool tab_indented(Reading& r) {
    r.tab_found = true;
    const Lines& in = r.lines;
    const std::size_t length = in.length < kept_columns ? in.length : kept_columns;
    int fields = 0;
    for (std::size_t i = 1; i < length; ++i) {
        const bool space = in.text[i] == ' ' || in.text[i] == '\t';
        const bool before = in.text[i - 1] == ' ' || in.text[i - 1] == '\t';
        if (!space && before) ++fields;
    }
    if (fields < 2) return false;
    if (r.form == Format::automatic) {
        r.free_found = true;
        report_at_line(r, "a TAB in column 1: not fixed-format MPS; reading %s again as free-format MPS ",
                       in.name.c_str());
    } else {
        report_at_line(r, "a TAB in column 1: not fixed-format MPS ");
    }
    return true;
}

bool read_fixed_record(Reading& r) {
    const char* text = r.lines.text;
    if (text[0] == '\t' && tab_indented(r)) return false;
    MpsRecord& rec = r.rec;
    std::memcpy(rec.code, text, 3);
    rec.name1 = name_of(text + 4);
    rec.name2 = name_of(text + 14);
    rec.name3 = name_of(text + 39);
    // Only a record that its section handles, one with a blank column 1,
    // is held to the blank gaps; the line that ends the section is not.
    if (text[0] == ' ' && !gaps_blank(r)) return false;
    return read_value(r, text + 24, "25-36", rec.value1) && read_value(r, text + 49, "50-61", rec.value2);
}

}  // namespace

const char* section_name(Section section) {
    switch (section) {
    case Section::rows: return "ROWS";
    case Section::columns: return "COLUMNS";
    case Section::rhs: return "RHS";
    case Section::ranges: return "RANGES";
    case Section::bounds: return "BOUNDS";
    }
    return "";
}

bool next_record(Reading& r, Section section) {
    // A free-format record is read where it stands, as long as it is.
    const bool free = r.form == Format::free;
    const std::size_t needed = free ? 1 : record_columns;
    do {
        if (!fetch_line(r, needed)) {
            if (!r.lines.failed) {
                const std::string where = std::string("inside the ") + section_name(section) + " section";
                report_end(r, where.c_str());
            }
            return false;
        }
    } while (r.lines.text[0] == '*' || (free && is_blank_line(r.lines.text, r.lines.length)));
    return free ? read_free_record(r, section) : read_fixed_record(r);
}

}  // namespace lpstage
