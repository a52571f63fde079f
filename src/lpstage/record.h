// The record reader: the one input channel with its one-line push back, the
// fixed-column data record and its numbers, and the keyword routines.
//
// A line is read without its line end (LF, or CR LF). Only its first 80
// columns are kept; a shorter line reads as if padded with blanks.
#pragma once

#include <cstdint>

#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "lpstage/number.h"

namespace lpstage {

// The current data line.
struct MpsRecord {
    char code[3];   // columns 1-3
    Name name1;     // columns 5-12
    Name name2;     // columns 15-22
    double value1;  // columns 25-36
    Name name3;     // columns 40-47
    double value2;  // columns 50-61
};

extern MpsRecord rec;

// Opens the named file for reading; prints why not and answers false if it
// cannot be opened.
bool open_input(const char* name);
void close_input();

// How data records are read: in fixed columns (the root call), in fixed
// columns that stop at the first free-format record (automatic), or as
// fields between blanks.
void set_record_form(Format format);

// After an automatic reading stopped: whether the file is free-format MPS
// and is to be read again as such. It is when a data record had text between
// its fields, or when lines of the file begin with a TAB (this last is
// printed here: alone, such lines do not stop a fixed reading).
bool read_again_as_free();

// Prints " rdmps : line N of F : " and the formatted rest, for a stop at the
// line last read.
[[gnu::cold, gnu::noinline, gnu::format(printf, 1, 2)]] void report_at_line(const char* format, ...);

// Makes the next read return the line the last read consumed.
void push_back();

// The section loop's read: skips comment lines ("*" in column 1) and reads
// the next line into rec. Answers false, with a message, at the end of the
// file (`section` names where it happened), on a read error or on a number
// field that holds no number.
bool next_record(const char* section);

// RDC1: finds a required keyword line. Skips lines up to and including the one whose first nchar characters are
// those of word, printing " Did not find expected word " for every other one.
// Answers false, with a message, when the file ends first.
bool RDC1(const char* word, int nchar);

// RDC1 for the ROWS line, which also reads an OBJSENSE section met on the
// way (into lp.objsense, printing " OBJSENSE MAX " or " OBJSENSE MIN ")
// instead of skipping its lines. False, with a message, when the file ends
// first or the sense is neither MAX nor MIN.
bool find_rows_keyword();

// RDC2: tests for an optional keyword line. Answers whether the next line begins with the first nchar characters of
// word; if not, the line is pushed back. At the end of the file the answer is
// no, and the next read reports the end.
bool RDC2(const char* word, int nchar);

// Consumes the next line and gives its first 80 columns, blank-padded.
bool read_line80(char line[80]);

// After the last line a reading reads: a compressed input is decoded to the
// end of its last stream, so that its checks (gzip's CRC and length, bzip2's
// CRCs) have passed; false, with a message, when they fail.
bool input_intact();

}  // namespace lpstage
