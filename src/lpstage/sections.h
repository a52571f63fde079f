// The section readers. Each finds its keyword line, reads its records into
// the model store, pushes back the line that ended it and prints its progress
// message; or it stops the reading.
#pragma once

#include <cstdint>

#include "lpstage/model.h"

namespace lpstage {

// How a section reader returned: finished, or stopped by the capacity it
// names, or stopped on an error whose message it has printed.
enum class Outcome { finished, too_many_rows, too_many_columns, too_many_entries, too_many_free, error };

// The outcome when a table is full: the capacity's own stop for the fixed
// tables, an error (reported by grow) for growing ones.
inline Outcome full(Outcome capacity) { return lp.growing ? Outcome::error : capacity; }

Outcome read_rows();
Outcome read_columns();
Outcome read_rhs();
Outcome read_ranges();
Outcome read_bounds();

// SRTCOL: puts a column's entries in row order. Sorts entries first..last
// by row number and clears unsorted. A column of up
// to 1,024 entries with a repeated row goes through the selection sort, which
// prints " srtcol : duplicate entries for column " for each comparison that
// meets an equal row number, at most 100 times, then
// " srtcol : further duplicate entries for column not shown " once. A longer
// one keeps equal rows in file order and prints the duplicate message once.
void SRTCOL(bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind, double* aval);

}  // namespace lpstage
