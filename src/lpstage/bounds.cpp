// BOUNDS: bounds of structural columns; a free column (FR) is split into two
// non-negative columns, the new one carrying the negated cost and entries,
// and the pair is listed in ifree. With bounds standard it also applies MI,
// PL, BV, LI, UI and SC; otherwise it ignores them, as the root call does.

#include <cmath>
#include <cstdio>
#include <string>

#include "lpstage/keywords.h"
#include "lpstage/section_records.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

// The types bounds standard applies come first, in the order the message
// that counts them names them (Reading::bounds_ignored).
enum class Bound { MI, PL, BV, LI, UI, SC, LO, UP, FX, FR, other };
// Every type's code, in the order of Bound.
constexpr const char* bound_codes[] = {"MI", "PL", "BV", "LI", "UI", "SC", "LO", "UP", "FX", "FR"};
constexpr int standard_kinds = 6;  // MI to SC

Bound bound_type(const char code[3]) {
    for (int k = 0; k < static_cast<int>(Bound::other); ++k)
        if (code[1] == bound_codes[k][0] && code[2] == bound_codes[k][1]) return static_cast<Bound>(k);
    return Bound::other;
}

bool is_standard_kind(Bound type) { return static_cast<int>(type) < standard_kinds; }

// An MI bound's mark while BOUNDS runs: the lower bound is gone. Bounds come
// in file order, so a later LO, FX or BV sets it again; at the end of the
// section each column still without one is staged (stage_missing_lower).
constexpr double no_lower = -INFINITY;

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
    // A column whose lower bound an MI removed is free as it is split; one
    // that an MI meets later stays split (stage_missing_lower).
    if (lp.lbounds[j] == no_lower) lp.lbounds[j] = 0;
    if (lp.colmark) lp.colmark[j] |= col_split;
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

// Stages x <= u with no lower bound as y = u - x >= 0: the column's entries
// and cost change sign, b loses u times the column, the objective's constant
// gains c u, and the way back keeps u.
void mirror_column(LpModel& lp, std::int32_t j) {
    const double u = lp.ubounds[j];
    const std::int32_t end = j < lp.ncolx ? lp.colstart[j + 1] : lp.nz + 1;
    for (std::int32_t p = lp.colstart[j]; p < end; ++p) {
        lp.b[lp.rowind[p]] -= lp.aval[p] * u;
        lp.aval[p] = -lp.aval[p];
    }
    lp.objconstant += lp.c[j] * u;
    lp.c[j] = -lp.c[j];
    lp.lbounds[j] = 0;
    lp.ubounds[j] = BIG;
    lp.colshift[j] = u;
    lp.colmark[j] |= col_mirrored;
}

// An upper bound from here on is none to an MI column: mirroring it would
// move u times the column into b, and no solver's tolerances survive that.
constexpr double infinite_upper = 1e30;

// The end of BOUNDS: each column an MI left without a lower bound is split
// as a free column where it has no (finite) upper bound, or stays as split
// where an FR split it already; else it is mirrored. Free pairs so made
// follow those of FR, in column order.
Outcome stage_missing_lower(Reading& r) {
    LpModel& lp = *r.lp;
    const std::int32_t last = lp.nslack + lp.nstruct;
    for (std::int32_t j = lp.nslack + 1; j <= last; ++j) {
        if (lp.lbounds[j] != no_lower) continue;
        if (lp.colmark[j] & col_split) {
            lp.lbounds[j] = 0;
        } else if (lp.ubounds[j] >= infinite_upper) {
            if (Outcome outcome = split_free_column(r, j); outcome != Outcome::finished) return outcome;
        } else {
            mirror_column(lp, j);
        }
    }
    return Outcome::finished;
}

void mark(LpModel& lp, std::int32_t j, ColumnMark flag) { lp.colmark[j] |= flag; }

Outcome apply_bound(Reading& r, Bound type, std::int32_t j, double value) {
    LpModel& lp = *r.lp;
    switch (type) {
    case Bound::LO: lp.lbounds[j] = value; break;
    case Bound::UP: lp.ubounds[j] = value; break;
    case Bound::FX: lp.lbounds[j] = lp.ubounds[j] = value; break;
    case Bound::FR: return split_free_column(r, j);
    case Bound::MI: lp.lbounds[j] = no_lower; break;
    case Bound::PL: lp.ubounds[j] = BIG; break;
    case Bound::BV:
        lp.lbounds[j] = 0;
        lp.ubounds[j] = 1;
        mark(lp, j, col_integer);
        break;
    case Bound::LI:
        lp.lbounds[j] = value;
        mark(lp, j, col_integer);
        break;
    case Bound::UI:
        lp.ubounds[j] = value;
        mark(lp, j, col_integer);
        break;
    case Bound::SC:
        lp.ubounds[j] = value;
        mark(lp, j, col_semicontinuous);
        break;
    case Bound::other: break;
    }
    return Outcome::finished;
}

}  // namespace

Outcome take_bound_record(Reading& r, std::int32_t column) {
    const MpsRecord& rec = r.rec;
    const Bound type = bound_type(rec.code);
    if (type == Bound::other || (r.bounds != Bounds::standard && is_standard_kind(type))) {
        if (type != Bound::other) ++r.bounds_ignored[static_cast<int>(type)];
        // As callers know it: no blank before the colon, a run of blanks inside.
        say(r.console, " rdmps: expected bounds type LO,UP,FX,FR              bounds ignored");
        return Outcome::finished;
    }
    if (column == 0) return Outcome::finished;
    return apply_bound(r, type, column, rec.value1);
}

Outcome read_bounds(Reading& r) {
    LpModel& lp = *r.lp;
    const MpsRecord& rec = r.rec;
    if (RDC2(r, "BOUNDS", 6)) {
        lp.ncolx = lp.n;
        SectionThreads& threads = *r.section_threads;
        choose_section_threads(r, Section::bounds, threads);
        for (;;) {
            if (Outcome outcome = Outcome::finished; read_section_span(r, threads, outcome)) {
                if (outcome != Outcome::finished) return outcome;
                continue;
            }
            if (!next_record(r, Section::bounds)) return Outcome::error;
            if (rec.code[0] != ' ') break;
            const std::int32_t column = find_structural_column(r, rec.name2);
            if (Outcome outcome = take_bound_record(r, column); outcome != Outcome::finished) return outcome;
        }
        push_back(r.lines);
        if (r.bounds == Bounds::standard)
            if (Outcome outcome = stage_missing_lower(r); outcome != Outcome::finished) return outcome;
        lp.n = lp.ncolx;
    }
    say(r.console, " BOUNDS done ");
    return Outcome::finished;
}

void say_bounds_ignored(Reading& r) {
    std::string counts;
    std::int64_t total = 0;
    for (int k = 0; k < standard_kinds; ++k) {
        if (r.bounds_ignored[k] == 0) continue;
        char part[48];
        std::snprintf(part, sizeof part, "%s%lld %s", counts.empty() ? "" : ", ",
                      static_cast<long long>(r.bounds_ignored[k]), bound_codes[k]);
        counts += part;
        total += r.bounds_ignored[k];
    }
    if (total == 0) return;
    sayf(r.console, " lpstage: %s %s ignored; bounds standard applies them ", counts.c_str(),
         total == 1 ? "bound" : "bounds");
}

}  // namespace lpstage
