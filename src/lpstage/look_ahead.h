// The serial reading's look-ahead: the rows (in RANGES, and their slack
// columns) that the records a few lines on name are asked for from the
// cache while the current record is read, so that the searches of a large
// file's names, each a wait on memory, overlap. Only a hint: what it reads
// ahead decides nothing.
#pragma once

#include <cstring>

#include "lpstage/reading.h"

namespace lpstage {

struct LookAhead {
    std::size_t at = 0;    // the line it reached, in the current block
    std::size_t seen = 0;  // where the reading stood at the last call: less now, a new block
    const NameHash* rows = nullptr;  // the rows' hash the section's lookups go through (rows_hash), if any
};

// Moves the look-ahead one line on, eight lines ahead where it fell behind
// (a new block, comment lines), and asks for the rows of the fixed-format
// record there (columns 15-22 and 40-47), and with `slacks` (RANGES) for
// their slack columns too.
inline void look_ahead(const Reading& r, LookAhead& ahead, bool slacks = false) {
    constexpr int distance = 8;
    const Lines& in = r.lines;
    if (in.whole || !in.block) return;  // free format: the names stand anywhere
    int lines = 1;
    const bool new_block = in.block_pos < ahead.seen;
    ahead.seen = in.block_pos;
    if (new_block || ahead.at < in.block_pos || ahead.at > in.block_end) {
        ahead.at = in.block_pos;
        lines = distance;
    }
    for (; lines > 0; --lines) {
        const char* line = in.block + ahead.at;
        const std::size_t avail = in.block_end - ahead.at;
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', avail));
        if (!lf) return;
        const auto length = static_cast<std::size_t>(lf - line);
        for (const std::size_t field : {std::size_t{14}, std::size_t{39}}) {
            if (length < field + 8 || line[0] != ' ') break;
            prefetch_row_through(r, ahead.rows, name_of(line + field));
            if (slacks) prefetch_slack_column(r, name_of(line + field));
        }
        ahead.at += length + 1;
    }
}

}  // namespace lpstage
