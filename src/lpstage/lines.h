// The lines of the input, cut out of its blocks (lpstage/input.h). A line is
// read without its line end (LF, or CR LF). A fixed-format reading keeps only
// its first 80 columns, and a shorter line reads as if padded with blanks; a
// free-format reading reads a line where it stands, up to longest_line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "lpstage/input.h"

namespace lpstage {

struct Reading;

// The columns kept of a fixed-format line.
constexpr std::size_t kept_columns = 80;

// The longest line a free-format reading reads, far beyond any record's five
// fields; a longer one stops the reading, so that a line costs bounded memory
// however long it is. A comment line, of any length, is skipped uncopied.
constexpr std::size_t longest_line = std::size_t{1} << 20;

// The line cursor of one reading.
struct Lines {
    std::unique_ptr<Input> input;  // the open file and its blocks
    std::string name;              // the file's name as given, for messages
    const char* block = nullptr;   // the current block of text
    std::size_t block_pos = 0;     // where the next line starts in it
    std::size_t block_end = 0;     // its size
    bool at_end = false;           // the file has no more bytes
    bool failed = false;           // a read error (or an interrupt) ended the input
    long number = 0;               // the line last read, counted from 1
    bool pushed = false;           // the next fetch gives the last line again
    bool whole = false;            // lines are read whole (free format), not cut at 80 columns
    // The current line's columns: in place in the block when the line lies
    // wholly inside it and is long enough for its reader, else the
    // blank-padded copy in `copy` or, for a whole line across two blocks, in
    // `whole_line`. Past `length` columns a line reads as blanks.
    const char* text = copy;
    std::size_t length = kept_columns;
    // A copied line: 80 columns, blank-padded, plus one byte to see a CR
    // that stands right before the line end of a line of exactly 80 columns.
    char copy[kept_columns + 1];
    std::string whole_line;
};

// Opens the named file for a reading; prints why not and answers false if it
// cannot be opened.
bool open_lines(Reading& r, const char* name);

// Starts a reading on the file another reading has open, from its first
// line: the same file, not its name opened again. False, with a message,
// when it cannot.
bool reopen_lines(Reading& r, Lines& from);

// Consumes the next line; its reader reads columns 1 to `needed` (at most
// 80) of it. False at the end of the file or on a read error (reported).
bool fetch_line(Reading& r, std::size_t needed);

// Makes the next fetch return the line the last fetch consumed.
inline void push_back(Lines& lines) { lines.pushed = true; }

// After the last line a reading reads: a compressed input is decoded to the
// end of its last stream, so that its checks (gzip's CRC and length, bzip2's
// CRCs) have passed; false, with a message, when they fail.
bool input_intact(Reading& r);

// Prints " rdmps : line N of F : " and the formatted rest, for a stop at the
// line last read.
[[gnu::cold, gnu::noinline, gnu::format(printf, 2, 3)]] void report_at_line(Reading& r, const char* format,
                                                                            ...);

// Prints " rdmps : end of file F after line N " and the rest: the file ended
// where a reading still expects lines.
[[gnu::cold, gnu::noinline]] void report_end(Reading& r, const char* where);

}  // namespace lpstage
