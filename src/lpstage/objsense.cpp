// OBJSENSE: the sense of the objective, between NAME and ROWS, as the
// keyword with its word on the same line or as the first word of the next.

#include <algorithm>
#include <string_view>

#include "lpstage/reading.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

bool is_space(char ch) { return ch == ' ' || ch == '\t'; }

// The first word of the current line from column `from` on (0-based), with
// the blanks and TABs around it left out.
std::string_view first_word(const Reading& r, std::size_t from) {
    const Lines& in = r.lines;
    const std::size_t length = r.form == Format::free ? in.length : std::min(in.length, kept_columns);
    while (from < length && is_space(in.text[from])) ++from;
    std::size_t end = from;
    while (end < length && !is_space(in.text[end])) ++end;
    return {in.text + from, end - from};
}

// The sense word: +1 MIN, -1 MAX, 0 neither.
int sense_of(std::string_view word) {
    if (word == "MAX" || word == "MAXIMIZE") return -1;
    if (word == "MIN" || word == "MINIMIZE") return +1;
    return 0;
}

}  // namespace

bool is_objsense_line(const Reading& r) {
    const Lines& in = r.lines;
    return std::string_view(in.text, 8) == "OBJSENSE" && (in.length <= 8 || is_space(in.text[8]));
}

bool read_objsense(Reading& r) {
    std::string_view word = first_word(r, 8);
    if (word.empty()) {
        if (!fetch_line(r, kept_columns)) {
            if (!r.lines.failed) report_end(r, "inside the OBJSENSE section");
            return false;
        }
        if (is_space(r.lines.text[0])) word = first_word(r, 0);
    }
    r.objsense = sense_of(word);
    if (r.objsense == 0) {
        report_at_line(r, "OBJSENSE must be MAX or MIN ");
        return false;
    }
    say(r.console, r.objsense < 0 ? " OBJSENSE MAX " : " OBJSENSE MIN ");
    return true;
}

}  // namespace lpstage
