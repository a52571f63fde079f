// A view of the finished model store, for the tests.
#pragma once

#include <utility>
#include <vector>

#include "lpstage/model.h"

namespace testing_support {

// Entries of column j (1-based) of the finished store: (1-based row, value).
inline std::vector<std::pair<int, double>> column(int j) {
    std::vector<std::pair<int, double>> out;
    const lpstage::LpModel& lp = lpstage::root_store;
    for (int p = lp.colstart[j]; p < lp.colstart[j + 1]; ++p)
        out.emplace_back(lp.rowind[p + 1] + 1, lp.aval[p + 1]);
    return out;
}

using Entries = std::vector<std::pair<int, double>>;

}  // namespace testing_support
