// Parts cut at huge pages: together they cover every item once, in order,
// and no two of them hold bytes of one huge page, wherever the table starts.

#include <gtest/gtest.h>

#include <cstdint>

#include "lpstage/model.h"
#include "lpstage/parts.h"

namespace {

struct Case {
    std::uintptr_t start;  // where the table lies
    std::size_t size, item_bytes;
    unsigned parts;
};

TEST(PageParts, CoverEveryItemOnceAndShareNoHugePage) {
    constexpr std::uintptr_t huge = lpstage::huge_page_bytes;
    const Case cases[] = {
        {64 * huge, 1 << 21, 16, 15},         // aligned, many huge pages a part
        {64 * huge + 4096, 1 << 21, 16, 15},  // starts inside a huge page
        {64 * huge + 4096, 3'000'001, 8, 7},  // an odd count
        {64 * huge + 16, 1000, 16, 8},        // smaller than one huge page: one part takes all
        {64 * huge - 4096, 300'000, 16, 16},  // starts just before a huge page
        {64 * huge + 4096, 5, 16, 8},         // fewer items than parts
        {64 * huge + 4096, 0, 16, 4},         // none
    };
    for (const Case& c : cases) {
        const auto* table = reinterpret_cast<const void*>(c.start);
        std::size_t next = 0;
        for (unsigned k = 0; k < c.parts; ++k) {
            const lpstage::PartRange part = lpstage::page_part_range(table, c.size, c.item_bytes, c.parts, k);
            EXPECT_EQ(part.first, next) << "part " << k << " of " << c.size;
            EXPECT_LE(part.first, part.last) << "part " << k << " of " << c.size;
            next = part.last;
            if (k == 0 || part.first == part.last || part.first == c.size) continue;
            // The part's first byte starts a huge page: the parts before end short of it.
            const std::uintptr_t first_byte = c.start + part.first * c.item_bytes;
            EXPECT_EQ(first_byte % huge, 0u) << "part " << k << " of " << c.size;
        }
        EXPECT_EQ(next, c.size);
    }
}

}  // namespace
