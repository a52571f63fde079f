// BOUNDS: bounds of structural columns; a free column (FR) is split into two
// non-negative columns, the new one carrying the negated cost and entries,
// and the pair is listed in ifree.

#include "lpstage/keywords.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

enum class Bound { LO, UP, FX, FR, other };

Bound bound_type(const char code[3]) {
    const char a = code[1], b = code[2];
    if (a == 'L' && b == 'O') return Bound::LO;
    if (a == 'U' && b == 'P') return Bound::UP;
    if (a == 'F' && b == 'X') return Bound::FX;
    if (a == 'F' && b == 'R') return Bound::FR;
    return Bound::other;
}

Outcome split_free_column(Reading& r, std::int32_t j) {
    LpModel& lp = *r.lp;
    if (lp.nfree + 2 > lp.free_room && !make_room(r, Table::free, lp.nfree + 2))
        return full(r, Outcome::too_many_free);
    lp.ifree[lp.nfree + 1] = j;
    lp.ifree[lp.nfree + 2] = lp.ncolx + 1;
    lp.nfree += 2;
    const std::int32_t k = ++lp.ncolx;
    if (k > lp.col_room && !make_room(r, Table::columns, k)) return full(r, Outcome::too_many_columns);
    lp.colname[k] = lp.colname[j];
    lp.colstart[k] = lp.nz + 1;
    lp.c[k] = -lp.c[j];
    lp.lbounds[k] = 0;
    lp.ubounds[k] = BIG;
    // For the last structural column, colstart(j+1) is the start of the first
    // split column: one past the last structural entry.
    const std::int32_t first = lp.colstart[j];
    const std::int32_t count = lp.colstart[j + 1] - first;
    for (std::int32_t p = first; p < first + count; ++p) {
        if (++lp.nz > lp.nz_room && !make_room(r, Table::entries, lp.nz))
            return full(r, Outcome::too_many_entries);
        lp.rowind[lp.nz] = lp.rowind[p];
        lp.aval[lp.nz] = -lp.aval[p];
    }
    return Outcome::finished;
}

Outcome apply_bound(Reading& r, Bound type, std::int32_t j, double value) {
    LpModel& lp = *r.lp;
    switch (type) {
    case Bound::LO: lp.lbounds[j] = value; break;
    case Bound::UP: lp.ubounds[j] = value; break;
    case Bound::FX: lp.lbounds[j] = lp.ubounds[j] = value; break;
    case Bound::FR: return split_free_column(r, j);
    case Bound::other: break;
    }
    return Outcome::finished;
}

}  // namespace

Outcome read_bounds(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (RDC2(r, "BOUNDS", 6)) {
        lp.ncolx = lp.n;
        for (;;) {
            if (!next_record(r, Section::bounds)) return Outcome::error;
            if (rec.code[0] != ' ') break;
            const Bound type = bound_type(rec.code);
            if (type == Bound::other) {
                // As callers know it: no blank before the colon, a run of blanks inside.
                say(r.console, " rdmps: expected bounds type LO,UP,FX,FR              bounds ignored");
                continue;
            }
            const std::int32_t column = find_structural_column(r, rec.name2);
            if (column == 0) continue;
            if (Outcome outcome = apply_bound(r, type, column, rec.value1); outcome != Outcome::finished)
                return outcome;
        }
        push_back(r.lines);
        lp.n = lp.ncolx;
    }
    say(r.console, " BOUNDS done ");
    return Outcome::finished;
}

}  // namespace lpstage
