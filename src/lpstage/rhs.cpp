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

std::int32_t find_row(Name name) {
    std::int32_t row = 0;
    SEARCH(name, lp.rowname, lp.rowperm, 1, lp.m, row);
    return row;
}

void set_rhs(Name name, double value) {
    if (std::int32_t row = find_row(name)) lp.b[row] = value;
}

Stop set_range(Name name, double value) {
    const std::int32_t row = find_row(name);
    if (row == 0) return Stop::none;
    if (lp.rowtype[row] != row_G && lp.rowtype[row] != row_L) {
        say(" rdmps : no ranges allowed for krow ");
        return Stop::error;
    }
    // Every G and L row has one slack column, named like the row.
    std::int32_t slack = 0;
    SEARCH(name, lp.colname, lp.colperm, 1, lp.nslack, slack);
    lp.ubounds[slack] = std::fabs(value);
    return Stop::none;
}

}  // namespace

Stop read_rhs() {
    if (!RDC1("RHS", 3)) return Stop::error;
    for (std::int32_t i = 1; i <= lp.m; ++i) lp.b[i] = 0;
    for (;;) {
        if (!next_record("RHS")) return Stop::error;
        if (rec.code[0] != ' ') break;
        set_rhs(rec.name2, rec.value1);
        set_rhs(rec.name3, rec.value2);
    }
    push_back();
    say(" RHS done ");
    return Stop::none;
}

Stop read_ranges() {
    if (RDC2("RANGES", 6)) {
        for (;;) {
            if (!next_record("RANGES")) return Stop::error;
            if (rec.code[0] != ' ') break;
            if (set_range(rec.name2, rec.value1) != Stop::none) return Stop::error;
            if (set_range(rec.name3, rec.value2) != Stop::none) return Stop::error;
        }
        push_back();
    }
    say(" RANGES done ");
    return Stop::none;
}

}  // namespace lpstage
