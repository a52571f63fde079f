// The data records of the sections: the current line read as a fixed-column
// record or as free-format fields (lpstage/free_record.h), into one record
// that every section reader reads the same way.
#pragma once

#include <cstdint>

#include "lpstage/model.h"

namespace lpstage {

struct Reading;

// The sections that hold data records, in the order a file has them.
enum class Section { rows, columns, rhs, ranges, bounds };

// The section's keyword, as messages name it.
const char* section_name(Section section);

// The current data line.
struct MpsRecord {
    char code[3];   // columns 1-3
    Name name1;     // columns 5-12
    Name name2;     // columns 15-22
    double value1;  // columns 25-36
    Name name3;     // columns 40-47
    double value2;  // columns 50-61
};

// The section loop's read: skips comment lines ("*" in column 1) and reads
// the next line into r.rec. Answers false, with a message, at the end of the
// file, on a read error or on a field that holds no number.
bool next_record(Reading& r, Section section);

}  // namespace lpstage
