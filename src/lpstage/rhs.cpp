// RHS fills the right-hand sides and the objective's constant; RANGES turns the range of a G or L row into
// the upper bound of its slack column.

#include <cmath>

#include "lpstage/keywords.h"
#include "lpstage/look_ahead.h"
#include "lpstage/section_records.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

// An entry on the objective row stands for the objective's constant, minus
// the entry; it changes no row.
void set_rhs(Reading& r, std::int32_t row, double value) {
    if (row > 0) r.lp->b[row] = value;
    else if (row < 0) r.lp->objconstant = -value;
}

Outcome set_range(Reading& r, Name name, double value) {
    LpModel& lp = *r.lp;
    const std::int32_t row = find_row(r, name);
    if (row == 0) return Outcome::finished;
    if (lp.rowtype[row] != row_G && lp.rowtype[row] != row_L) {
        say(r.console, " rdmps : no ranges allowed for krow ");
        return Outcome::error;
    }
    // Every G and L row has one slack column, named like the row.
    lp.ubounds[find_slack_column(r, name)] = std::fabs(value);
    return Outcome::finished;
}

}  // namespace

Outcome take_rhs_record(Reading& r, std::int32_t row2, std::int32_t row3) {
    set_rhs(r, row2, r.rec.value1);
    set_rhs(r, row3, r.rec.value2);
    return Outcome::finished;
}

Outcome read_rhs(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (!RDC1(r, "RHS", 3)) return Outcome::error;
    for (std::int32_t i = 1; i <= lp.m; ++i) lp.b[i] = 0;
    SectionThreads& threads = *r.section_threads;
    choose_section_threads(r, Section::rhs, threads);
    LookAhead ahead;
    ahead.rows = rows_hash(r);
    for (;;) {
        if (Outcome outcome = Outcome::finished; read_section_span(r, threads, outcome)) continue;
        look_ahead(r, ahead);
        if (!next_record(r, Section::rhs)) return Outcome::error;
        if (rec.code[0] != ' ') break;
        take_rhs_record(r, rhs_row(r, rec.name2, ahead.rows), rhs_row(r, rec.name3, ahead.rows));
    }
    push_back(r.lines);
    say(r.console, " RHS done ");
    return Outcome::finished;
}

Outcome read_ranges(Reading& r) {
    const MpsRecord& rec = r.rec;
    if (RDC2(r, "RANGES", 6)) {
        LookAhead ahead;
        for (;;) {
            look_ahead(r, ahead, true);
            if (!next_record(r, Section::ranges)) return Outcome::error;
            if (rec.code[0] != ' ') break;
            if (set_range(r, rec.name2, rec.value1) != Outcome::finished) return Outcome::error;
            if (set_range(r, rec.name3, rec.value2) != Outcome::finished) return Outcome::error;
        }
        push_back(r.lines);
    }
    say(r.console, " RANGES done ");
    return Outcome::finished;
}

}  // namespace lpstage
