// The section readers. Each finds its keyword line, reads its records into
// the model store, pushes back the line that ended it and prints its progress
// message; or it stops the reading.
#pragma once

#include <cstdint>

namespace lpstage {

// How a section reader returned: finished, or stopped by a capacity limit,
// or stopped on an error whose message it has printed.
enum class Stop { none, rows, columns, entries, free_vars, error };

Stop read_rows();
Stop read_columns();
Stop read_rhs();
Stop read_ranges();
Stop read_bounds();

// Sorts entries first..last by row number and clears unsorted. A column of up
// to 1,024 entries with a repeated row goes through the selection sort, which
// prints " srtcol : duplicate entries for column " for each comparison that
// meets an equal row number, at most 100 times, then
// " srtcol : further duplicate entries for column not shown " once. A longer
// one keeps equal rows in file order and prints the duplicate message once.
void SRTCOL(bool& unsorted, std::int32_t first, std::int32_t last, std::int32_t* rowind,
            double* aval);

}  // namespace lpstage
