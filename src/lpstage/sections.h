// The section readers. Each finds its keyword line, reads its records into
// the store, pushes back the line that ended it and prints its progress
// message; or it stops the reading.
#pragma once

#include <cstdint>

#include "lpstage/reading.h"

namespace lpstage {

// OBJSENSE, met between NAME and ROWS: whether the current line is the
// section's keyword line, and the reading of its sense into r.objsense
// (printing " OBJSENSE MAX " or " OBJSENSE MIN "); false, with a message,
// when the file ends first or the sense is neither MAX nor MIN.
bool is_objsense_line(const Reading& r);
bool read_objsense(Reading& r);
// Outside that place an OBJSENSE line stops the reading, with a message
// that says where it must stand: true when the current line is one.
bool misplaced_objsense(Reading& r);

Outcome read_rows(Reading& r);
Outcome read_columns(Reading& r);
Outcome read_rhs(Reading& r);
Outcome read_ranges(Reading& r);
Outcome read_bounds(Reading& r);

// After a reading that ignored bounds of the types bounds standard applies:
// " lpstage: 24 MI, 482 BV bounds ignored; bounds standard applies them ",
// the types in the order MI, PL, BV, LI, UI, SC; nothing when there were none.
void say_bounds_ignored(Reading& r);

// SORT over a table of the store, its duplicate messages printed: false, with
// a message, when memory runs out.
bool sort_names(Reading& r, std::int32_t k, const Name* names, std::int32_t* index);

// SRTCOL: puts a column's entries in row order. Sorts entries first..last
// by row number and clears unsorted. A column of up to 1,024 entries with a
// repeated row goes through the selection sort, which prints " srtcol :
// duplicate entries for column " for each comparison that meets an equal row
// number, at most 100 times, then " srtcol : further duplicate entries for
// column not shown " once. A longer one keeps equal rows in file order and
// prints the duplicate message once. False, with a message, when memory for
// its work space runs out.
bool SRTCOL(Reading& r, bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind,
            double* aval);

}  // namespace lpstage
