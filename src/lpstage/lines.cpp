#include "lpstage/lines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "lpstage/reading.h"

namespace lpstage {

namespace {

void report_read_error(Reading& r, const char* why) {
    r.lines.failed = true;
    sayf_path(r.console, r.lines.name, " rdmps : cannot read input file %s after line %ld : %s ",
              r.lines.name.c_str(), r.lines.number, why);
}

bool refill(Reading& r) {
    Lines& in = r.lines;
    if (reading_interrupted(r.console)) {
        in.failed = true;
        return false;
    }
    const char* why = "";
    switch (next_block(*in.input, in.block, in.block_end, why)) {
    case BlockRead::ok: in.block_pos = 0; return true;
    case BlockRead::end: in.at_end = true; return false;
    case BlockRead::failed: report_read_error(r, why); return false;
    case BlockRead::interrupted:
        tell_interrupted(r.console);
        in.failed = true;
        return false;
    }
    return false;
}

// Copies the current line into `copy`, blank-padded to 80 columns.
void pad_line(Lines& in) {
    const std::size_t used = std::min(in.length, kept_columns);
    if (in.text != in.copy) std::memcpy(in.copy, in.text, used);
    std::memset(in.copy + used, ' ', kept_columns - used);
    in.text = in.copy;
    in.length = kept_columns;
}

// The part of the current line that lies in the block, the block refilled
// first when it is used up; `ended` when the line's end is in it. False when
// the input has no more bytes or failed.
bool take_piece(Reading& r, const char*& start, std::size_t& piece, bool& ended) {
    Lines& in = r.lines;
    if (in.block_pos == in.block_end && !refill(r)) return false;
    start = in.block + in.block_pos;
    const std::size_t avail = in.block_end - in.block_pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    piece = lf ? static_cast<std::size_t>(lf - start) : avail;
    ended = lf != nullptr;
    in.block_pos = ended ? in.block_pos + piece + 1 : in.block_end;
    return true;
}

// Free format: a line longer than longest_line stops the reading (it is
// counted, so that the message names it).
[[gnu::cold, gnu::noinline]] bool too_long(Reading& r) {
    ++r.lines.number;
    report_at_line(r, "a line longer than %zu characters: only a comment line may be ", longest_line);
    r.lines.failed = true;
    return false;
}

// Free format: a line across blocks is copied whole, since its fields may
// stand anywhere; a comment line keeps its first columns only, and the rest
// of it is passed over without a copy.
bool fetch_whole_line(Reading& r) {
    Lines& in = r.lines;
    in.whole_line.clear();
    bool any = false, ended = false, comment = false;
    std::size_t length = 0;
    const char* start;
    std::size_t piece;
    while (!ended && take_piece(r, start, piece, ended)) {
        if (!any && piece > 0) comment = start[0] == '*';
        any = true;
        length += piece;
        if (comment) {
            if (in.whole_line.size() < kept_columns)
                in.whole_line.append(start, std::min(piece, kept_columns - in.whole_line.size()));
        } else {
            if (length > longest_line) return too_long(r);
            in.whole_line.append(start, piece);
        }
    }
    if (in.failed || !any) return false;
    if (!comment && !in.whole_line.empty() && in.whole_line.back() == '\r') in.whole_line.pop_back();
    // Room for the padding a keyword test may need.
    length = in.whole_line.size();
    if (length < kept_columns) in.whole_line.append(kept_columns - length, ' ');
    in.text = in.whole_line.data();
    in.length = length < kept_columns ? kept_columns : length;
    ++in.number;
    return true;
}

// Fixed format: a line across blocks keeps its first columns only.
bool fetch_cut_line(Reading& r) {
    Lines& in = r.lines;
    std::size_t kept = 0;
    std::size_t length = 0;
    bool any = false, ended = false;
    const char* start;
    std::size_t piece;
    while (!ended && take_piece(r, start, piece, ended)) {
        any = true;
        if (kept < sizeof in.copy) {
            const std::size_t take = std::min(piece, sizeof in.copy - kept);
            std::memcpy(in.copy + kept, start, take);
            kept += take;
        }
        length += piece;
    }
    if (in.failed || !any) return false;
    if (length > 0 && length <= sizeof in.copy && in.copy[length - 1] == '\r') --length;
    in.text = in.copy;
    in.length = length;
    pad_line(in);
    ++in.number;
    return true;
}

// Gives the input to reading r: its host, told the progress and asked for
// an interrupt, and its threads, for a bzip2 file's blocks.
void lend_input(Reading& r, Input& input) {
    input.host = &r.console.sink;
    input.threads = static_cast<unsigned>(r.threads);
    input.threads_explicit = r.threads_explicit;
}

}  // namespace

bool open_lines(Reading& r, const char* name) {
    Lines& in = r.lines;
    in.name = name;
    in.input.reset(new (std::nothrow) Input);
    if (!in.input) {
        sayf_path(r.console, in.name, " rdmps : out of memory for reading input file %s ", in.name.c_str());
        return false;
    }
    lend_input(r, *in.input);
    const char* why = "";
    if (!open_blocks(*in.input, name, why)) {
        sayf_path(r.console, in.name, " rdmps : cannot open input file %s : %s ", in.name.c_str(), why);
        return false;
    }
    return true;
}

bool reopen_lines(Reading& r, Lines& from) {
    Lines& in = r.lines;
    in.name = from.name;
    in.input = std::move(from.input);
    lend_input(r, *in.input);
    const char* why = "";
    if (rewind_blocks(*in.input, why)) return true;
    sayf_path(r.console, in.name, " rdmps : cannot read input file %s again : %s ", in.name.c_str(), why);
    return false;
}

bool fetch_line(Reading& r, std::size_t needed) {
    Lines& in = r.lines;
    if (in.pushed) {
        in.pushed = false;
        if (in.length < needed) pad_line(in);
        return true;
    }
    if (in.failed || (in.at_end && in.block_pos == in.block_end)) return false;
    if (in.block_pos < in.block_end) {
        // The usual line: inside the block, read where it stands.
        const char* start = in.block + in.block_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', in.block_end - in.block_pos));
        if (lf) {
            std::size_t length = static_cast<std::size_t>(lf - start);
            if (in.whole && length > longest_line && start[0] != '*') return too_long(r);
            // A CR that ends the line belongs to its line end.
            if (length > 0 && (length <= sizeof in.copy || in.whole) && start[length - 1] == '\r') --length;
            in.block_pos += static_cast<std::size_t>(lf - start) + 1;
            in.text = start;
            in.length = length;
            // A line shorter than its reader needs is copied and padded from
            // here, without looking for its end a second time.
            if (length < needed) pad_line(in);
            ++in.number;
            return true;
        }
    }
    return in.whole ? fetch_whole_line(r) : fetch_cut_line(r);
}

bool input_intact(Reading& r) {
    const char* why = "";
    const BlockRead state = finish_blocks(*r.lines.input, why);
    if (state == BlockRead::ok) return true;
    if (state == BlockRead::interrupted) tell_interrupted(r.console);
    else report_read_error(r, why);
    return false;
}

void report_at_line(Reading& r, const char* format, ...) {
    // Room for a reason that names the path (PATH_MAX) itself: only the
    // whole message is cut to fit, in its copies of the path.
    char what[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    sayf_path(r.console, r.lines.name, " rdmps : line %ld of %s : %s", r.lines.number, r.lines.name.c_str(),
              what);
}

void report_end(Reading& r, const char* where) {
    sayf_path(r.console, r.lines.name, " rdmps : end of file %s after line %ld %s ", r.lines.name.c_str(),
              r.lines.number, where);
}

}  // namespace lpstage
