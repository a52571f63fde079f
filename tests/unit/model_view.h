// A view of the finished model store, for the tests.
#pragma once

#include <utility>
#include <vector>

#include "lpstage/model.h"

namespace testing_support {

// Entries of column j (1-based) of the finished store: (1-based row, value).
inline std::vector<std::pair<int, double>> column(int j) {
    std::vector<std::pair<int, double>> out;
    for (int p = lpstage::lp.colstart[j]; p < lpstage::lp.colstart[j + 1]; ++p)
        out.emplace_back(lpstage::lp.rowind[p + 1] + 1, lpstage::lp.aval[p + 1]);
    return out;
}

using Entries = std::vector<std::pair<int, double>>;

}  // namespace testing_support
