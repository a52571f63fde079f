// RHS fills the right-hand sides; RANGES turns the range of a G or L row into
// the upper bound of its slack column.

#include <cmath>

#include "lpstage/console.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

void set_rhs(Name name, double value) {
    if (std::int32_t row = find_row(name)) lp.b[row] = value;
}

Outcome set_range(Name name, double value) {
    const std::int32_t row = find_row(name);
    if (row == 0) return Outcome::finished;
    if (lp.rowtype[row] != row_G && lp.rowtype[row] != row_L) {
        say(" rdmps : no ranges allowed for krow ");
        return Outcome::error;
    }
    // Every G and L row has one slack column, named like the row.
    lp.ubounds[find_slack_column(name)] = std::fabs(value);
    return Outcome::finished;
}

}  // namespace

Outcome read_rhs() {
    if (!RDC1("RHS", 3)) return Outcome::error;
    for (std::int32_t i = 1; i <= lp.m; ++i) lp.b[i] = 0;
    for (;;) {
        if (!next_record("RHS")) return Outcome::error;
        if (rec.code[0] != ' ') break;
        set_rhs(rec.name2, rec.value1);
        set_rhs(rec.name3, rec.value2);
    }
    push_back();
    say(" RHS done ");
    return Outcome::finished;
}

Outcome read_ranges() {
    if (RDC2("RANGES", 6)) {
        for (;;) {
            if (!next_record("RANGES")) return Outcome::error;
            if (rec.code[0] != ' ') break;
            if (set_range(rec.name2, rec.value1) != Outcome::finished) return Outcome::error;
            if (set_range(rec.name3, rec.value2) != Outcome::finished) return Outcome::error;
        }
        push_back();
    }
    say(" RANGES done ");
    return Outcome::finished;
}

}  // namespace lpstage
