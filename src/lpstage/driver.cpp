// The reading driver: opens the input, runs the sections in their fixed
// order and finishes the store. An automatic reading that meets a
// free-format file starts over as a free-format one, on the same open file.

#include "lpstage/driver.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "lpstage/keywords.h"
#include "lpstage/parts.h"
#include "lpstage/reading.h"
#include "lpstage/section_records.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

Outcome read_all_sections(Reading& r) {
    if (!RDC1(r, "NAME", 4)) return Outcome::error;
    push_back(r.lines);
    read_line80(r, r.lp->nameline);
    say(r.console, " NAME done ");
    for (Outcome (*section)(Reading&) : {read_rows, read_columns, read_rhs, read_ranges, read_bounds})
        if (Outcome outcome = section(r); outcome != Outcome::finished) return outcome;
    // Nothing after ENDATA is read, but a stream that fails its check behind
    // it must not stage either.
    return RDC1(r, "ENDATA", 6) && input_intact(r) ? Outcome::finished : Outcome::error;
}

// From this many entries on, the passes over every entry are cut into parts
// on the reading's threads: at ten million entries and more they take tens
// of milliseconds on one.
constexpr std::int32_t shared_entries = std::int32_t{1} << 20;

// One pass over the entries, cut into parts.
struct EntriesPass {
    LpModel* lp;
    unsigned parts;
    std::atomic<bool> repeats{false};  // a part found a column naming one row twice
};

// Whether the part's columns hold two adjacent entries of one row.
void find_repeats(void* context, unsigned k) {
    EntriesPass& pass = *static_cast<EntriesPass*>(context);
    const LpModel& lp = *pass.lp;
    const PartRange columns = part_range(static_cast<std::size_t>(lp.n), pass.parts, k);
    for (auto j = static_cast<std::int32_t>(columns.first) + 1; j <= static_cast<std::int32_t>(columns.last);
         ++j) {
        const std::int32_t last = j < lp.n ? lp.colstart[j + 1] - 1 : lp.nz;
        for (std::int32_t p = lp.colstart[j] + 1; p <= last; ++p)
            if (lp.rowind[p] == lp.rowind[p - 1]) {
                pass.repeats.store(true, std::memory_order_relaxed);
                return;
            }
    }
}

// The part's entries' rows and columns' starts, one less.
void count_from_zero(void* context, unsigned k) {
    EntriesPass& pass = *static_cast<EntriesPass*>(context);
    LpModel& lp = *pass.lp;
    const PartRange entries = part_range(static_cast<std::size_t>(lp.nz), pass.parts, k);
    for (std::size_t p = entries.first + 1; p <= entries.last; ++p) --lp.rowind[p];
    const PartRange columns = part_range(static_cast<std::size_t>(lp.n), pass.parts, k);
    for (std::size_t j = columns.first + 1; j <= columns.last; ++j) --lp.colstart[j];
}

// Makes the entries 0-based: each column's start becomes the count of the
// entries before it, each row number 0-based. In the same pass, a column that
// names one row twice, which holds two adjacent entries for it, gets them
// summed, left to right, into one: a sparse matrix may hold each row of a
// column once. The entries stay at positions 1..nz.
void finish_entries(LpModel& lp, const PartTeam& team, unsigned threads) {
    EntriesPass pass{&lp, lp.nz >= shared_entries ? std::max(threads, 1u) : 1};
    run_parts(team, pass.parts, find_repeats, &pass);
    if (!pass.repeats.load(std::memory_order_relaxed)) {
        // No two to sum: every entry stays where it is, and only the
        // numbers change.
        run_parts(team, pass.parts, count_from_zero, &pass);
        lp.colstart[lp.n + 1] = lp.nz;
        return;
    }
    std::int32_t out = 0;  // entries kept so far
    for (std::int32_t j = 1; j <= lp.n; ++j) {
        const std::int32_t first = lp.colstart[j];
        const std::int32_t last = j < lp.n ? lp.colstart[j + 1] - 1 : lp.nz;
        lp.colstart[j] = out;
        for (std::int32_t p = first; p <= last; ++p) {
            const std::int32_t row = lp.rowind[p] - 1;
            if (out > lp.colstart[j] && lp.rowind[out] == row) {
                lp.aval[out] += lp.aval[p];
            } else {
                ++out;
                lp.rowind[out] = row;
                lp.aval[out] = lp.aval[p];
            }
        }
    }
    lp.colstart[lp.n + 1] = out;
    lp.nz = out;
}

// Every step that finishes the store after ENDATA, in order; the writer then
// only reads it. The costs of a maximisation change sign: OBJSENSE MAX, or
// an objective named PROFIT where OBJSENSE does not say MIN.
void finish_model(Reading& r) {
    LpModel& lp = *r.lp;
    lp.negated = r.objsense < 0 || (r.objsense == 0 && lp.objname == name_of("PROFIT  "));
    if (lp.negated)
        for (std::int32_t j = 1; j <= lp.n; ++j) lp.c[j] = -lp.c[j];
    say(r.console, " reading done ");
    finish_entries(lp, r.indexes.team, static_cast<unsigned>(r.threads));
    lp.source = input_identity(*r.lines.input);
}

// The sections and, once they are all read, the store's finish, with the
// workers they share; none outlives them.
Outcome read_sections(Reading& r) {
    SectionThreads threads;
    r.section_threads = &threads;
    r.indexes.team = {run_on_workers, &threads};
    const Outcome outcome = read_all_sections(r);
    if (outcome == Outcome::finished) finish_model(r);
    r.indexes.team = {};
    r.section_threads = nullptr;
    return outcome;
}

// A reading of its own for each attempt: its counts, flags and buffers start
// afresh. Made uninitialised where it has room to be (the input's blocks),
// so that a small file touches no more of it than it reads.
std::unique_ptr<Reading> new_reading(LpModel& lp, const Sink& sink, Format form, const ReadOptions& options) {
    std::unique_ptr<Reading> r(new (std::nothrow) Reading);
    if (!r) {
        print(sink, " rdmps : out of memory for a reading ");
        return nullptr;
    }
    r->lp = &lp;
    r->console.sink = sink;
    r->form = form;
    r->bounds = options.bounds;
    r->threads = reading_threads(options.threads, r->threads_explicit);
    r->indexes.build_threads = static_cast<unsigned>(r->threads);
    r->lines.whole = form == Format::free;
    return r;
}

// After an automatic reading stopped: whether the file is free-format MPS
// and is to be read again as such. It is when a data record had text between
// its fields, or when lines of the file begin with a TAB (said here: alone,
// such lines do not stop a fixed reading). A file that cannot be read again
// from its start, or a reading the user interrupted, is not.
bool read_again_as_free(Reading& r) {
    if (r.form != Format::automatic || r.console.interrupt_told) return false;
    if (!r.free_found && !r.tab_found) return false;
    if (!r.free_found)
        sayf_path(r.console, r.lines.name,
                  " rdmps : %s has lines that begin with a TAB: not fixed-format MPS; reading it again as "
                  "free-format MPS ",
                  r.lines.name.c_str());
    if (!input_is_regular(*r.lines.input)) {
        sayf_path(r.console, r.lines.name,
                  " rdmps : %s is no regular file and cannot be read again: read it with the free format ",
                  r.lines.name.c_str());
        return false;
    }
    return true;
}

// The readings of one file: a fixed or free one, then, when the automatic
// one found a free-format file, a free one on the same open file.
bool read_readings(std::unique_ptr<Reading>& r, LpModel& lp, const Sink& sink, const ReadOptions& options) {
    for (;;) {
        if (!use_growing_tables(lp)) {
            say(r->console, " rdmps : out of memory for the tables ");
            return false;
        }
        if (read_sections(*r) == Outcome::finished) {
            say_bounds_ignored(*r);
            return true;
        }
        // Growing tables have no capacity to report: the stop has said why.
        if (!read_again_as_free(*r)) return false;
        // The free-format reading is a reading of its own, on the same file.
        std::unique_ptr<Reading> again = new_reading(lp, sink, Format::free, options);
        if (!again || !reopen_lines(*again, r->lines)) return false;
        r = std::move(again);
    }
}

// Memory that runs out outside the tables' growth (a line across blocks, a
// name, the decoding thread, any buffer of the libraries) stops the reading
// as any fault does. The places that know what they made room for say so
// themselves and stop; this one names the file and the line it had reached.
[[gnu::cold, gnu::noinline]] void report_out_of_memory(Reading& r, const char* path) {
    sayf_path(r.console, path, " rdmps : out of memory for reading input file %s after line %ld ", path,
              r.lines.number);
}

}  // namespace

bool read_file(const char* path, const ReadOptions& options, LpModel& lp, const Sink& sink) {
    std::unique_ptr<Reading> r = new_reading(lp, sink, options.format, options);
    if (!r) return false;
    try {
        if (open_lines(*r, path) && read_readings(r, lp, sink, options)) return true;
    } catch (const std::bad_alloc&) {
        report_out_of_memory(*r, path);
    }
    // The input closed and its decoding thread joined before the tables go.
    r.reset();
    release_tables(lp);
    return false;
}

bool read_root_file(const char* path, const Sink& sink) {
    LpModel& lp = root_store;
    use_fixed_tables(lp);
    std::unique_ptr<Reading> r = new_reading(lp, sink, Format::fixed, ReadOptions{});
    if (!r) return false;
    Outcome outcome = Outcome::error;
    try {
        if (!open_lines(*r, path)) return false;
        outcome = read_sections(*r);
    } catch (const std::bad_alloc&) {
        report_out_of_memory(*r, path);
        return false;
    }
    // These texts are the ones callers match, word for word: the columns
    // message has always ended in "limit = " with no number behind it.
    switch (outcome) {
    case Outcome::finished: return true;
    case Outcome::too_many_rows: say(r->console, " rdmps : too many rows. "); break;
    case Outcome::too_many_columns: say(r->console, " rdmps : too many columns. limit = "); break;
    case Outcome::too_many_entries: say(r->console, " rdmps : too many matrix entries. "); break;
    case Outcome::too_many_free: say(r->console, " rdmps : too many free variables. "); break;
    case Outcome::error: break;
    }
    return false;
}

}  // namespace lpstage
