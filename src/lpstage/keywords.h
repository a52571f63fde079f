// The keyword lines that begin sections.
#pragma once

namespace lpstage {

struct Reading;

// RDC1: finds a required keyword line. Skips lines up to and including the
// one whose first nchar characters are those of word, printing " Did not find
// expected word " for every other one. Answers false, with a message, when
// the file ends first.
bool RDC1(Reading& r, const char* word, int nchar);

// RDC1 for the ROWS line, which also reads an OBJSENSE section met on the
// way (lpstage/sections.h) instead of skipping its lines.
bool find_rows_keyword(Reading& r);

// RDC2: tests for an optional keyword line. Answers whether the next line
// begins with the first nchar characters of word; if not, the line is
// pushed back. At the end of the file the answer is no, and the next read
// reports the end.
bool RDC2(Reading& r, const char* word, int nchar);

// Consumes the next line and gives its first 80 columns, blank-padded.
bool read_line80(Reading& r, char line[80]);

}  // namespace lpstage
