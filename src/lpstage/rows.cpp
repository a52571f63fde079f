// ROWS: stores the constraint rows, chooses the objective row and gives every
// G and L row its slack column, so slack columns precede structural ones.

#include <string_view>

#include "lpstage/console.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

// The first of N, G, L, E (in that order) in character 2 or 3 of the code.
char row_kind(const char code[3]) {
    for (char kind : std::string_view("NGLE"))
        if (code[1] == kind || code[2] == kind) return kind;
    return ' ';
}

// The slack column of row m, named like it: +1 for an L row, -1 for a G row.
// Fixed tables always have room: there are fewer rows than columns or entries.
bool add_slack(Name name, double sign) {
    ++lp.n;
    ++lp.nz;
    if ((lp.n > lp.col_room && !grow(Table::columns, lp.n)) ||
        (lp.nz > lp.nz_room && !grow(Table::entries, lp.nz)))
        return false;
    lp.colstart[lp.n] = lp.nz;
    lp.rowind[lp.nz] = lp.m;
    lp.aval[lp.nz] = sign;
    lp.c[lp.n] = 0;
    lp.lbounds[lp.n] = 0;
    lp.ubounds[lp.n] = BIG;
    lp.colname[lp.n] = name;
    return true;
}

}  // namespace

Outcome read_rows() {
    if (!find_rows_keyword()) return Outcome::error;
    lp.objname = blank_name;
    lp.m = lp.n = lp.nz = 0;
    for (;;) {
        if (!next_record("ROWS")) return Outcome::error;
        if (rec.code[0] != ' ') break;
        // An N line counts against the limit while it is read.
        if (++lp.m > lp.row_room && !grow(Table::rows, lp.m)) return full(Outcome::too_many_rows);
        lp.rowname[lp.m] = rec.name1;
        switch (row_kind(rec.code)) {
        case 'N':
            if (!lp.objfound) {
                lp.objname = rec.name1;
                lp.objfound = true;
            }
            --lp.m;  // N rows are never stored
            break;
        case 'G':
            lp.rowtype[lp.m] = row_G;
            if (!add_slack(rec.name1, -1)) return Outcome::error;
            break;
        case 'L':
            lp.rowtype[lp.m] = row_L;
            if (!add_slack(rec.name1, +1)) return Outcome::error;
            break;
        case 'E': lp.rowtype[lp.m] = row_E; break;
        default:
            // As callers know it: no blanks around it, unlike the other messages.
            say("data for row must start with N,G,L, or E");
            return Outcome::error;
        }
    }
    push_back();
    if (lp.objname == blank_name) {
        say(" No rows are kind N ");
        say(" Exactly one such row is required ");
        return Outcome::error;
    }
    if (!SORT(current_indexes(), lp.m, lp.rowname, lp.rowperm)) return Outcome::error;
    say(" ROWS done ");
    return Outcome::finished;
}

}  // namespace lpstage
