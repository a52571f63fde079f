// The way back from the equality form to the file's rows and variables.

#include "lpstage/extended.h"

#include "lpstage/long_names.h"
#include "lpstage/model.h"

namespace lpstage {

WayBack way_back(const LpModel& lp) {
    WayBack back;
    if (!lp.growing) return back;  // only the extended reading keeps the marks
    back.rownames.reserve(static_cast<std::size_t>(lp.m));
    for (std::int32_t i = 1; i <= lp.m; ++i) back.rownames.push_back(name_text(lp.long_names, lp.rowname[i]));
    back.colnames.reserve(static_cast<std::size_t>(lp.nstruct));
    for (std::int32_t k = 1; k <= lp.nstruct; ++k) {
        const std::int32_t j = lp.nslack + k;
        back.colnames.push_back(name_text(lp.long_names, lp.colname[j]));
        if (lp.colmark[j] & col_integer) back.intcols.push_back(k);
        if (lp.colmark[j] & col_semicontinuous) back.sccols.push_back(k);
    }
    back.objname = name_text(lp.long_names, lp.objname);
    back.objsense = lp.negated ? -1 : 1;
    back.objconstant = lp.objconstant;
    back.colkind.resize(static_cast<std::size_t>(lp.n));
    back.colorigin.resize(static_cast<std::size_t>(lp.n));
    back.colshift.assign(lp.colshift + 1, lp.colshift + 1 + lp.n);
    for (std::int32_t j = 1; j <= lp.n; ++j) {
        const auto at = static_cast<std::size_t>(j - 1);
        if (j <= lp.nslack) {
            // A slack column's one entry lies in its row (0-based once finished).
            back.colkind[at] = 0;
            back.colorigin[at] = lp.rowind[lp.colstart[j] + 1] + 1;
        } else if (j <= lp.nslack + lp.nstruct) {
            back.colkind[at] = lp.colmark[j] & col_marker ? 3 : lp.colmark[j] & col_mirrored ? 4 : 1;
            back.colorigin[at] = j - lp.nslack;
        }
    }
    // Split columns, from the pairs of ifree.
    for (std::int32_t p = 1; p + 1 <= lp.nfree; p += 2) {
        const auto split = static_cast<std::size_t>(lp.ifree[p + 1]) - 1;
        back.colkind[split] = 2;
        back.colorigin[split] = lp.ifree[p] - lp.nslack;
    }
    return back;
}

}  // namespace lpstage
