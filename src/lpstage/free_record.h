// Free-format MPS records: fields separated by blanks or TABs, names of up to
// 255 characters, numbers of any length. Each section's fields fill the same
// record (lpstage/record.h) that a fixed-format line fills, so every section
// reader means the same by them.
#pragma once

#include <cstddef>

#include "lpstage/record.h"

namespace lpstage {

struct Reading;

// Whether the line holds only blanks and TABs: free format skips it.
bool is_blank_line(const char* text, std::size_t length);

// Fills r.rec from the current line, a record of the given section. A
// keyword line (column 1 not blank) only sets rec.code[0]. False, with a
// message, on a wrong count of fields, a name too long or a field that is no
// number.
bool read_free_record(Reading& r, Section section);

}  // namespace lpstage
