#include "lpstage/names.h"

#include <algorithm>

#include "lpstage/console.h"

namespace lpstage {

namespace {

std::int32_t chain[max_cols + 1];
std::int32_t merge_buffer[max_cols + 1];

// Stable merge sort of slots a[0..len) by their names.
void stable_sort_slots(std::int32_t* a, std::int32_t len, const Name* names) {
    for (std::int32_t width = 1; width < len; width *= 2) {
        for (std::int32_t left = 0; left < len - width; left += 2 * width) {
            const std::int32_t mid = left + width;
            const std::int32_t right = std::min(left + 2 * width, len);
            std::int32_t i = left, j = mid, out = 0;
            while (i < mid && j < right)
                merge_buffer[out++] = names[a[j]] < names[a[i]] ? a[j++] : a[i++];
            while (i < mid) merge_buffer[out++] = a[i++];
            std::copy(merge_buffer, merge_buffer + out, a + left);
        }
    }
}

// The diminishing-gap exchange sort: for each gap, passes of compare and
// exchange of slots i and i+gap repeat until one exchanges nothing. Exchanging
// only strictly greater names, those passes bubble-sort every chain i, i+gap,
// i+2*gap, ... stably, so each gap is done by a stable sort of each chain.
void diminishing_gap_sort(std::int32_t k, const Name* names, std::int32_t* index) {
    for (std::int32_t gap = k / 2; gap > 0; gap /= 2) {
        for (std::int32_t first = 1; first <= gap; ++first) {
            std::int32_t len = 0;
            for (std::int32_t i = first; i <= k; i += gap) chain[len++] = index[i];
            stable_sort_slots(chain, len, names);
            len = 0;
            for (std::int32_t i = first; i <= k; i += gap) index[i] = chain[len++];
        }
    }
}

}  // namespace

void SORT(std::int32_t k, const Name* names, std::int32_t* index) {
    for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
    // When all names differ, only one order is ascending: any sort finds it.
    stable_sort_slots(index + 1, k, names);
    bool duplicates = false;
    for (std::int32_t i = 1; i < k && !duplicates; ++i)
        duplicates = names[index[i]] == names[index[i + 1]];
    if (!duplicates) return;
    // Equal names: their order is the one the exchange sort leaves.
    for (std::int32_t i = 1; i <= k; ++i) index[i] = i;
    diminishing_gap_sort(k, names, index);
    for (std::int32_t i = 1; i < k; ++i)
        if (names[index[i]] == names[index[i + 1]]) say(" sort : duplicate entry ");
}

void SEARCH(Name key, const Name* names, const std::int32_t* index, std::int32_t lo, std::int32_t hi,
            std::int32_t& result) {
    result = 0;
    if (key == blank_name) return;
    while (lo < hi) {
        const std::int32_t mid = (lo + hi) / 2;
        const Name name = names[index[mid]];
        if (key < name) {
            hi = std::min(hi - 1, mid);
        } else if (key == name) {
            result = index[mid];
            return;
        } else {
            lo = std::max(lo + 1, mid);
        }
    }
    if (hi < lo) return;
    if (names[index[lo]] == key) result = index[lo];
}

}  // namespace lpstage
