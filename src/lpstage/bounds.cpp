// BOUNDS: bounds of structural columns; a free column (FR) is split into two
// non-negative columns, the new one carrying the negated cost and entries,
// and the pair is listed in ifree.

#include "lpstage/console.h"
#include "lpstage/model.h"
#include "lpstage/names.h"
#include "lpstage/record.h"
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

Outcome split_free_column(std::int32_t j) {
    if (lp.nfree + 2 > lp.free_room && !grow(Table::free, lp.nfree + 2)) return full(Outcome::too_many_free);
    lp.ifree[lp.nfree + 1] = j;
    lp.ifree[lp.nfree + 2] = lp.ncolx + 1;
    lp.nfree += 2;
    const std::int32_t k = ++lp.ncolx;
    if (k > lp.col_room && !grow(Table::columns, k)) return full(Outcome::too_many_columns);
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
        if (++lp.nz > lp.nz_room && !grow(Table::entries, lp.nz)) return full(Outcome::too_many_entries);
        lp.rowind[lp.nz] = lp.rowind[p];
        lp.aval[lp.nz] = -lp.aval[p];
    }
    return Outcome::finished;
}

Outcome apply_bound(Bound type, std::int32_t j, double value) {
    switch (type) {
    case Bound::LO: lp.lbounds[j] = value; break;
    case Bound::UP: lp.ubounds[j] = value; break;
    case Bound::FX: lp.lbounds[j] = lp.ubounds[j] = value; break;
    case Bound::FR: return split_free_column(j);
    case Bound::other: break;
    }
    return Outcome::finished;
}

}  // namespace

Outcome read_bounds() {
    if (RDC2("BOUNDS", 6)) {
        lp.ncolx = lp.n;
        for (;;) {
            if (!next_record("BOUNDS")) return Outcome::error;
            if (rec.code[0] != ' ') break;
            const Bound type = bound_type(rec.code);
            if (type == Bound::other) {
                // As callers know it: no blank before the colon, a run of blanks inside.
                say(" rdmps: expected bounds type LO,UP,FX,FR              bounds ignored");
                continue;
            }
            const std::int32_t column = find_structural_column(rec.name2);
            if (column == 0) continue;
            if (Outcome outcome = apply_bound(type, column, rec.value1); outcome != Outcome::finished)
                return outcome;
        }
        push_back();
        lp.n = lp.ncolx;
    }
    say(" BOUNDS done ");
    return Outcome::finished;
}

}  // namespace lpstage
