#include "lpstage/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lpstage/console.h"

namespace lpstage {

MpsRecord rec;

namespace {

// The input is read in large blocks; a line is cut out of the block, and only
// its first columns are kept, however long it is.
constexpr std::size_t block_size = 1 << 20;
constexpr std::size_t kept_columns = 80;

char block[block_size];
std::size_t block_pos = 0, block_end = 0;
int input = -1;
bool at_end = false;   // the file has no more bytes
bool failed = false;   // a read error was reported
char input_name[160];

// The current line: 80 columns, blank-padded, plus one byte to see a CR that
// stands right before the line end of a line of exactly 80 columns.
char line[kept_columns + 1];
long line_number = 0;
bool pushed = false;

bool refill() {
    for (;;) {
        ssize_t got = ::read(input, block, block_size);
        if (got > 0) {
            block_pos = 0;
            block_end = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            at_end = true;
            return false;
        }
        if (errno == EINTR) continue;
        failed = true;
        sayf(" rdmps : cannot read input file %s after line %ld : %s ", input_name, line_number,
             std::strerror(errno));
        return false;
    }
}

// Consumes the next line into `line`; false at the end of the file or on a
// read error.
bool fetch_line() {
    if (pushed) {
        pushed = false;
        return true;
    }
    if (failed || (at_end && block_pos == block_end)) return false;
    std::size_t kept = 0;
    std::size_t length = 0;
    bool any = false;
    for (;;) {
        if (block_pos == block_end && !refill()) break;
        any = true;
        const char* start = block + block_pos;
        const std::size_t avail = block_end - block_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        const std::size_t piece = lf ? static_cast<std::size_t>(lf - start) : avail;
        if (kept < sizeof line) {
            const std::size_t take = std::min(piece, sizeof line - kept);
            std::memcpy(line + kept, start, take);
            kept += take;
        }
        length += piece;
        if (lf) {
            block_pos += piece + 1;
            break;
        }
        block_pos = block_end;
    }
    if (failed || !any) return false;
    // A CR that ends the line belongs to its line end.
    if (length > 0 && length <= sizeof line && line[length - 1] == '\r') --length;
    const std::size_t used = std::min(length, kept_columns);
    std::memset(line + used, ' ', kept_columns - used);
    ++line_number;
    return true;
}

bool matches(const char* word, int nchar) { return std::memcmp(line, word, nchar) == 0; }

void report_field(const char* problem, const char* columns, const char* field) {
    char shown[13];
    for (int i = 0; i < 12; ++i) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        shown[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
    shown[12] = '\0';
    sayf(" rdmps : line %ld of %s : columns %s %s: \"%s\" ", line_number, input_name, columns,
         problem, shown);
}

bool read_value(const char* field, const char* columns, double& value) {
    switch (read_number(field, value)) {
    case NumberRead::ok: return true;
    case NumberRead::not_a_number: report_field("hold no number", columns, field); return false;
    case NumberRead::too_large: report_field("hold a number too large", columns, field); return false;
    }
    return false;
}

}  // namespace

bool open_input(const char* name) {
    std::snprintf(input_name, sizeof input_name, "%s", name);
    block_pos = block_end = 0;
    at_end = failed = pushed = false;
    line_number = 0;
    input = ::open(name, O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        sayf(" rdmps : cannot open input file %s : %s ", input_name, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(input, &st) == 0 && S_ISDIR(st.st_mode)) {
        sayf(" rdmps : cannot open input file %s : it is a folder ", input_name);
        close_input();
        return false;
    }
    return true;
}

void close_input() {
    if (input >= 0) ::close(input);
    input = -1;
}

void push_back() { pushed = true; }

bool next_record(const char* section) {
    do {
        if (!fetch_line()) {
            if (!failed)
                sayf(" rdmps : end of file %s after line %ld inside the %s section ", input_name,
                     line_number, section);
            return false;
        }
    } while (line[0] == '*');
    std::memcpy(rec.code, line, 3);
    rec.name1 = name_of(line + 4);
    rec.name2 = name_of(line + 14);
    rec.name3 = name_of(line + 39);
    return read_value(line + 24, "25-36", rec.value1) && read_value(line + 49, "50-61", rec.value2);
}

bool RDC1(const char* word, int nchar) {
    for (;;) {
        if (!fetch_line()) {
            if (!failed)
                sayf(" rdmps : end of file %s after line %ld while looking for %.*s ", input_name,
                     line_number, nchar, word);
            return false;
        }
        if (matches(word, nchar)) return true;
        say(" Did not find expected word ");
    }
}

bool RDC2(const char* word, int nchar) {
    if (!fetch_line()) return false;
    if (matches(word, nchar)) return true;
    push_back();
    return false;
}

bool read_line80(char out[80]) {
    if (!fetch_line()) return false;
    std::memcpy(out, line, kept_columns);
    return true;
}

}  // namespace lpstage
