// The keyword lines: RDC1 skips to a required one, RDC2 tests for an
// optional one.

#include "lpstage/keywords.h"

#include <cstdio>
#include <cstring>

#include "lpstage/reading.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

bool matches(const Reading& r, const char* word, int nchar) {
    return std::memcmp(r.lines.text, word, static_cast<std::size_t>(nchar)) == 0;
}

// Skips lines up to and including the keyword line; an OBJSENSE section met
// on the way is read where `objsense` allows it, and stops the reading
// elsewhere (a sense the LP would silently lose).
bool find_keyword(Reading& r, const char* word, int nchar, bool objsense) {
    for (;;) {
        // Eight columns at least: enough to tell an OBJSENSE line.
        if (!fetch_line(r, nchar < 8 ? 8 : static_cast<std::size_t>(nchar))) {
            if (!r.lines.failed) {
                char where[64];
                std::snprintf(where, sizeof where, "while looking for %.*s", nchar, word);
                report_end(r, where);
            }
            return false;
        }
        if (matches(r, word, nchar)) return true;
        if (objsense && is_objsense_line(r)) {
            if (!read_objsense(r)) return false;
            continue;
        }
        if (!objsense && misplaced_objsense(r)) return false;
        if (r.lines.text[0] == '\t') r.tab_found = true;
        say(r.console, " Did not find expected word ");
    }
}

}  // namespace

bool RDC1(Reading& r, const char* word, int nchar) { return find_keyword(r, word, nchar, false); }

bool find_rows_keyword(Reading& r) { return find_keyword(r, "ROWS", 4, true); }

bool RDC2(Reading& r, const char* word, int nchar) {
    if (!fetch_line(r, static_cast<std::size_t>(nchar))) return false;
    if (matches(r, word, nchar)) return true;
    push_back(r.lines);
    return false;
}

bool read_line80(Reading& r, char out[80]) {
    if (!fetch_line(r, kept_columns)) return false;
    std::memcpy(out, r.lines.text, kept_columns);
    return true;
}

}  // namespace lpstage
