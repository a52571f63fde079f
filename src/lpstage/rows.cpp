// ROWS: stores the constraint rows, chooses the objective row and gives every
// G and L row its slack column, so slack columns precede structural ones.

#include <string_view>

#include "lpstage/keywords.h"
#include "lpstage/record.h"
#include "lpstage/section_records.h"
#include "lpstage/sections.h"

namespace lpstage {

char row_kind(const char code[3]) {
    for (char kind : std::string_view("NGLE"))
        if (code[1] == kind || code[2] == kind) return kind;
    return ' ';
}

namespace {

// The slack column of row m, named like it: +1 for an L row, -1 for a G row.
// Fixed tables always have room: there are fewer rows than columns or entries.
bool add_slack(Reading& r, Name name, double sign) {
    LpModel& lp = *r.lp;
    ++lp.n;
    ++lp.nz;
    if ((lp.n > lp.col_room && !make_room(r, Table::columns, lp.n)) ||
        (lp.nz > lp.nz_room && !make_room(r, Table::entries, lp.nz)))
        return false;
    put_slack(lp, lp.n, lp.nz, lp.m, name, sign);
    return true;
}

}  // namespace

Outcome take_row_record(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    // An N line counts against the limit while it is read.
    if (++lp.m > lp.row_room && !make_room(r, Table::rows, lp.m)) return full(r, Outcome::too_many_rows);
    lp.rowname[lp.m] = rec.name1;
    switch (row_kind(rec.code)) {
    case 'N':
        if (!r.objfound) {
            lp.objname = rec.name1;
            r.objfound = true;
        }
        --lp.m;  // N rows are never stored
        return Outcome::finished;
    case 'G':
        lp.rowtype[lp.m] = row_G;
        return add_slack(r, rec.name1, -1) ? Outcome::finished : Outcome::error;
    case 'L':
        lp.rowtype[lp.m] = row_L;
        return add_slack(r, rec.name1, +1) ? Outcome::finished : Outcome::error;
    case 'E': lp.rowtype[lp.m] = row_E; return Outcome::finished;
    default:
        // As callers know it: no blanks around it, unlike the other messages.
        say(r.console, "data for row must start with N,G,L, or E");
        return Outcome::error;
    }
}

Outcome read_rows(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (!find_rows_keyword(r)) return Outcome::error;
    lp.objname = blank_name;
    lp.m = lp.n = lp.nz = 0;
    SectionThreads& threads = *r.section_threads;
    choose_section_threads(r, Section::rows, threads);
    for (;;) {
        if (Outcome outcome = Outcome::finished; read_section_span(r, threads, outcome)) {
            if (outcome != Outcome::finished) return outcome;
            continue;
        }
        if (!next_record(r, Section::rows)) return Outcome::error;
        if (rec.code[0] != ' ') break;
        if (Outcome outcome = take_row_record(r); outcome != Outcome::finished) return outcome;
    }
    push_back(r.lines);
    if (lp.objname == blank_name) {
        say(r.console, " No rows are kind N ");
        say(r.console, " Exactly one such row is required ");
        return Outcome::error;
    }
    if (!sort_names(r, lp.m, lp.rowname, lp.rowperm)) return Outcome::error;
    say(r.console, " ROWS done ");
    return Outcome::finished;
}

}  // namespace lpstage
