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
        // The word on a line of its own; comment lines before it are skipped,
        // as in every section.
        do {
            if (!fetch_line(r, kept_columns)) {
                if (!r.lines.failed) report_end(r, "inside the OBJSENSE section");
                return false;
            }
        } while (r.lines.text[0] == '*');
        if (is_space(r.lines.text[0])) word = first_word(r, 0);
    }
    // One word: a second one after it is no sense either.
    const std::size_t after = static_cast<std::size_t>(word.data() + word.size() - r.lines.text);
    if (!word.empty() && !first_word(r, after).empty()) word = {};
    r.objsense = sense_of(word);
    if (r.objsense == 0) {
        report_at_line(r, "OBJSENSE must be MAX or MIN ");
        return false;
    }
    say(r.console, r.objsense < 0 ? " OBJSENSE MAX " : " OBJSENSE MIN ");
    return true;
}

bool misplaced_objsense(Reading& r) {
    if (!is_objsense_line(r)) return false;
    report_at_line(r, "OBJSENSE must stand between NAME and ROWS ");
    return true;
}

}  // namespace lpstage
