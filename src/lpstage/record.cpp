#include "lpstage/record.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lpstage/console.h"
#include "lpstage/free_record.h"
#include "lpstage/input.h"

namespace lpstage {

MpsRecord rec;

namespace {

// The input comes in large blocks (lpstage/input.h); a line is cut out of the
// block, and only its first columns are kept, however long it is.
constexpr std::size_t kept_columns = 80;
constexpr std::size_t record_columns = 61;  // what a data record reads

const char* block = nullptr;
std::size_t block_pos = 0, block_end = 0;
bool at_end = false;  // the file has no more bytes
bool failed = false;  // a read error was reported
std::string input_name;

// A copied line: 80 columns, blank-padded, plus one byte to see a CR that
// stands right before the line end of a line of exactly 80 columns.
char line[kept_columns + 1];
long line_number = 0;
bool pushed = false;

Format form = Format::fixed;  // how data records are read
bool free_found = false;      // the fixed reading met a free-format record
bool tab_found = false;       // a line of the file began with a TAB
std::string whole_line;       // free format: a line across two blocks, whole

void report_read_error(const char* why) {
    failed = true;
    sayf_path(input_name, " rdmps : cannot read input file %s after line %ld : %s ", input_name.c_str(),
              line_number, why);
}

bool refill() {
    if (reading_interrupted()) {
        failed = true;
        return false;
    }
    const char* why = "";
    switch (next_block(block, block_end, why)) {
    case BlockRead::ok: block_pos = 0; return true;
    case BlockRead::end: at_end = true; return false;
    case BlockRead::failed: report_read_error(why); return false;
    }
    return false;
}

// The current line's columns: in place in the block when the line lies
// wholly inside it and is long enough for its reader, else the blank-padded
// copy in `line`. Past text_length columns a line reads as blanks.
const char* text = line;
std::size_t text_length = kept_columns;

// Copies the current line into `line`, blank-padded to 80 columns.
void pad_line() {
    const std::size_t used = std::min(text_length, kept_columns);
    if (text != line) std::memcpy(line, text, used);
    std::memset(line + used, ' ', kept_columns - used);
    text = line;
    text_length = kept_columns;
}

// The part of the current line that lies in the block, the block refilled
// first when it is used up; `ended` when the line's end is in it. False when
// the input has no more bytes or failed.
bool take_piece(const char*& start, std::size_t& piece, bool& ended) {
    if (block_pos == block_end && !refill()) return false;
    start = block + block_pos;
    const std::size_t avail = block_end - block_pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    piece = lf ? static_cast<std::size_t>(lf - start) : avail;
    ended = lf != nullptr;
    block_pos = ended ? block_pos + piece + 1 : block_end;
    return true;
}

// Free format: a line across blocks is copied whole, however long, since
// its fields may stand anywhere.
bool fetch_whole_line() {
    whole_line.clear();
    bool any = false, ended = false;
    const char* start;
    std::size_t piece;
    while (!ended && take_piece(start, piece, ended)) {
        any = true;
        whole_line.append(start, piece);
    }
    if (failed || !any) return false;
    if (!whole_line.empty() && whole_line.back() == '\r') whole_line.pop_back();
    // Room for the padding a keyword test may need.
    const std::size_t length = whole_line.size();
    if (length < kept_columns) whole_line.append(kept_columns - length, ' ');
    text = whole_line.data();
    text_length = length < kept_columns ? kept_columns : length;
    ++line_number;
    return true;
}

// Consumes the next line; its reader reads columns 1 to `needed` (at most
// 80) of it. False at the end of the file or on a read error.
bool fetch_line(std::size_t needed) {
    if (pushed) {
        pushed = false;
        if (text_length < needed) pad_line();
        return true;
    }
    if (failed || (at_end && block_pos == block_end)) return false;
    if (block_pos < block_end) {
        // The usual line: inside the block, read where it stands.
        const char* start = block + block_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', block_end - block_pos));
        if (lf) {
            std::size_t length = static_cast<std::size_t>(lf - start);
            // A CR that ends the line belongs to its line end.
            if (length > 0 && (length <= sizeof line || form == Format::free) && start[length - 1] == '\r')
                --length;
            block_pos += static_cast<std::size_t>(lf - start) + 1;
            text = start;
            text_length = length;
            // A line shorter than its reader needs is copied and padded from
            // here, without looking for its end a second time.
            if (length < needed) pad_line();
            ++line_number;
            return true;
        }
    }
    if (form == Format::free) return fetch_whole_line();
    std::size_t kept = 0;
    std::size_t length = 0;
    bool any = false, ended = false;
    const char* start;
    std::size_t piece;
    while (!ended && take_piece(start, piece, ended)) {
        any = true;
        if (kept < sizeof line) {
            const std::size_t take = std::min(piece, sizeof line - kept);
            std::memcpy(line + kept, start, take);
            kept += take;
        }
        length += piece;
    }
    if (failed || !any) return false;
    if (length > 0 && length <= sizeof line && line[length - 1] == '\r') --length;
    text = line;
    text_length = length;
    pad_line();
    ++line_number;
    return true;
}

bool matches(const char* word, int nchar) {
    return std::memcmp(text, word, static_cast<std::size_t>(nchar)) == 0;
}

[[gnu::cold, gnu::noinline]] void report_field(const char* problem, const char* columns, const char* field) {
    char shown[13];
    for (int i = 0; i < 12; ++i) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        shown[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
    shown[12] = '\0';
    report_at_line("columns %s %s: \"%s\" ", columns, problem, shown);
}

bool read_value(const char* field, const char* columns, double& value) {
    switch (read_number(field, value)) {
    case NumberRead::ok: return true;
    case NumberRead::not_a_number: report_field("hold no number", columns, field); return false;
    case NumberRead::too_large: report_field("hold a number too large", columns, field); return false;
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

// The automatic form's fixed reading stops at its first free-format record,
// to read the file again as free format.
bool note_free_format(const char* what) {
    free_found = true;
    report_at_line("%s: not fixed-format MPS; reading %s again as free-format MPS ", what,
                   input_name.c_str());
    return false;
}

// Prints the first gap that holds text and answers false; true if none does.
// A reading that may be free-format notes it instead, to read the file again.
[[gnu::cold, gnu::noinline]] bool report_gap() {
    for (const Gap& gap : gaps)
        for (int column = gap.first; column <= gap.last; ++column)
            if (text[column - 1] != ' ') {
                if (form == Format::automatic) {
                    const std::string what = std::string("text in ") + gap.columns;
                    note_free_format(what.c_str());
                } else {
                    report_at_line("%s must be blank in fixed-format MPS (is this free-format MPS?) ",
                                   gap.columns);
                }
                return false;
            }
    return true;
}

bool gaps_blank() {
    // One test, without branches, for the usual case: every gap blank.
    unsigned any = 0;
    for (int column : {4, 13, 14, 23, 24, 37, 38, 39, 48, 49})
        any |= static_cast<unsigned char>(text[column - 1]) ^ static_cast<unsigned char>(' ');
    return any == 0 || report_gap();
}

}  // namespace

void report_at_line(const char* format, ...) {
    // Room for a reason that names the path (PATH_MAX) itself: only the
    // whole message is cut to fit, in its copies of the path.
    char what[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    sayf_path(input_name, " rdmps : line %ld of %s : %s", line_number, input_name.c_str(), what);
}

bool input_intact() {
    const char* why = "";
    if (finish_blocks(why) == BlockRead::ok) return true;
    report_read_error(why);
    return false;
}

bool open_input(const char* name) {
    input_name = name;
    block_pos = block_end = 0;
    at_end = failed = pushed = free_found = tab_found = false;
    line_number = 0;
    const char* why = "";
    if (!open_blocks(name, why)) {
        sayf_path(input_name, " rdmps : cannot open input file %s : %s ", input_name.c_str(), why);
        return false;
    }
    return true;
}

void close_input() { close_blocks(); }

void push_back() { pushed = true; }

void set_record_form(Format format) { form = format; }

bool read_again_as_free() {
    if (free_found || !tab_found || form != Format::automatic) return free_found;
    // Lines that begin with a TAB are no sign of their own: a fixed-format
    // file may have them between its sections. Only once the fixed reading
    // has stopped do they say what the file is.
    sayf_path(
        input_name,
        " rdmps : %s has lines that begin with a TAB: not fixed-format MPS; reading it again as free-format "
        "MPS ",
        input_name.c_str());
    free_found = true;
    return true;
}

bool next_record(const char* section) {
    // A free-format record is read where it stands, as long as it is.
    const std::size_t needed = form == Format::free ? 1 : record_columns;
    do {
        if (!fetch_line(needed)) {
            if (!failed)
                sayf_path(input_name, " rdmps : end of file %s after line %ld inside the %s section ",
                          input_name.c_str(), line_number, section);
            return false;
        }
    } while (text[0] == '*' || (form == Format::free && is_blank_line(text, text_length)));
    if (form == Format::free) return read_free_record(text, text_length, section);
    if (text[0] == '\t') tab_found = true;
    std::memcpy(rec.code, text, 3);
    rec.name1 = name_of(text + 4);
    rec.name2 = name_of(text + 14);
    rec.name3 = name_of(text + 39);
    // Only a record that its section handles, one with a blank column 1,
    // is held to the blank gaps; the line that ends the section is not.
    if (text[0] == ' ' && !gaps_blank()) return false;
    return read_value(text + 24, "25-36", rec.value1) && read_value(text + 49, "50-61", rec.value2);
}

namespace {

bool is_space(char ch) { return ch == ' ' || ch == '\t'; }

// The first word of text[from..length), blanks and TABs around it.
std::string_view first_word(std::size_t from) {
    const std::size_t length = form == Format::free ? text_length : std::min(text_length, kept_columns);
    while (from < length && is_space(text[from])) ++from;
    std::size_t end = from;
    while (end < length && !is_space(text[end])) ++end;
    return {text + from, end - from};
}

// The sense word of an OBJSENSE section: +1 MIN, -1 MAX, 0 neither.
int sense_of(std::string_view word) {
    if (word == "MAX" || word == "MAXIMIZE") return -1;
    if (word == "MIN" || word == "MINIMIZE") return +1;
    return 0;
}

// An OBJSENSE line: the keyword alone, or with its word behind a blank.
bool is_objsense_line() { return matches("OBJSENSE", 8) && (text_length <= 8 || is_space(text[8])); }

// Reads the sense of the OBJSENSE line just read: on that line, or as the
// first word of the next, which begins with a blank.
bool read_objsense() {
    std::string_view word = first_word(8);
    if (word.empty()) {
        if (!fetch_line(kept_columns)) {
            if (!failed)
                sayf_path(input_name, " rdmps : end of file %s after line %ld inside the OBJSENSE section ",
                          input_name.c_str(), line_number);
            return false;
        }
        if (is_space(text[0])) word = first_word(0);
    }
    lp.objsense = sense_of(word);
    if (lp.objsense == 0) {
        report_at_line("OBJSENSE must be MAX or MIN ");
        return false;
    }
    say(lp.objsense < 0 ? " OBJSENSE MAX " : " OBJSENSE MIN ");
    return true;
}

// Skips lines up to and including the keyword line; an OBJSENSE section met
// on the way is read, where `objsense` allows it, instead of skipped.
bool find_keyword(const char* word, int nchar, bool objsense) {
    for (;;) {
        if (!fetch_line(static_cast<std::size_t>(objsense ? 8 : nchar))) {
            if (!failed)
                sayf_path(input_name, " rdmps : end of file %s after line %ld while looking for %.*s ",
                          input_name.c_str(), line_number, nchar, word);
            return false;
        }
        if (matches(word, nchar)) return true;
        if (objsense && is_objsense_line()) {
            if (!read_objsense()) return false;
            continue;
        }
        if (text[0] == '\t') tab_found = true;
        say(" Did not find expected word ");
    }
}

}  // namespace

bool RDC1(const char* word, int nchar) { return find_keyword(word, nchar, false); }

bool find_rows_keyword() { return find_keyword("ROWS", 4, true); }

bool RDC2(const char* word, int nchar) {
    if (!fetch_line(static_cast<std::size_t>(nchar))) return false;
    if (matches(word, nchar)) return true;
    push_back();
    return false;
}

bool read_line80(char out[80]) {
    if (!fetch_line(kept_columns)) return false;
    std::memcpy(out, text, kept_columns);
    return true;
}

}  // namespace lpstage
