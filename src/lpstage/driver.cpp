// The reading driver: opens the input, runs the sections in their fixed
// order, finishes the model and hands it to the MAT-file writer. Every failed
// reading leaves through the error stop.

#include <cstring>
#include <initializer_list>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/input.h"
#include "lpstage/long_names.h"
#include "lpstage/lpstage.h"
#include "lpstage/model.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

char filename[filename_length];

void error_stop(Outcome outcome, std::int32_t& status) {
    // These texts are the ones callers match, word for word: the columns
    // message has always ended in "limit = " with no number behind it.
    switch (outcome) {
    case Outcome::too_many_rows: say(" rdmps : too many rows. "); break;
    case Outcome::too_many_columns: say(" rdmps : too many columns. limit = "); break;
    case Outcome::too_many_entries: say(" rdmps : too many matrix entries. "); break;
    case Outcome::too_many_free: say(" rdmps : too many free variables. "); break;
    case Outcome::finished:
    case Outcome::error: break;
    }
    close_input();
    status = -1;
}

Outcome read_sections() {
    if (!RDC1("NAME", 4)) return Outcome::error;
    push_back();
    read_line80(lp.nameline);
    say(" NAME done ");
    for (Outcome (*section)() : {read_rows, read_columns, read_rhs, read_ranges, read_bounds})
        if (Outcome outcome = section(); outcome != Outcome::finished) return outcome;
    // Nothing after ENDATA is read, but a stream that fails its check behind
    // it must not stage either.
    return RDC1("ENDATA", 6) && input_intact() ? Outcome::finished : Outcome::error;
}

// Makes the entries 0-based: each column's start becomes the count of the
// entries before it, each row number 0-based. In the same pass, a column that
// names one row twice, which holds two adjacent entries for it, gets them
// summed, left to right, into one: a sparse matrix may hold each row of a
// column once. The entries stay at positions 1..nz.
void finish_entries() {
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
void finish_model() {
    lp.negated = lp.objsense < 0 || (lp.objsense == 0 && lp.objname == name_of("PROFIT  "));
    if (lp.negated)
        for (std::int32_t j = 1; j <= lp.n; ++j) lp.c[j] = -lp.c[j];
    say(" reading done ");
    finish_entries();
}

// What every reading starts from, whichever tables it uses.
void start_reading(Format form) {
    clear_long_names();
    set_record_form(form);
    lp.nfree = 0;
    lp.objfound = false;
    lp.objsense = 0;
}

}  // namespace

bool compose_filename(const char* root, std::int32_t size, const char* suffix, char* name) {
    if (std::memchr(root, '\0', static_cast<std::size_t>(size))) {
        say(" lpstage : the path holds a NUL character; no file is read or written ");
        return false;
    }
    std::memset(filename, ' ', sizeof filename);
    std::memcpy(filename, root, static_cast<std::size_t>(size));
    std::memcpy(filename + size, suffix, std::strlen(suffix));
    int length = filename_length;
    while (length > 0 && filename[length - 1] == ' ') --length;
    std::memcpy(name, filename, static_cast<std::size_t>(length));
    name[length] = '\0';
    return true;
}

bool read_file(const char* path, const ReadOptions& options) {
    console_new_reading();
    Format form = options.format;
    for (;;) {
        use_growing_tables();
        start_reading(form);
        if (!open_input(path)) break;
        const Outcome outcome = read_sections();
        if (outcome == Outcome::finished) {
            finish_model();
            close_input();
            return true;
        }
        // Growing tables have no capacity to report: the stop has said why.
        close_input();
        // A fixed reading that met a free-format record starts over, where
        // the file can be read again.
        if (form != Format::automatic || !read_again_as_free()) break;
        if (!input_is_regular()) {
            sayf_path(
                path,
                " rdmps : %s is no regular file and cannot be read again: read it with the free format ",
                path);
            break;
        }
        form = Format::free;
    }
    release_tables();
    return false;
}

void LPSTAGE(const char* root, const std::int32_t& size, std::int32_t& status) {
    console_new_reading();
    use_fixed_tables();
    start_reading(Format::fixed);
    char name[filename_length + 1];
    if (!compose_filename(root, size, "/tmp/in.mps", name) || !open_input(name)) {
        status = -1;
        return;
    }
    if (Outcome outcome = read_sections(); outcome != Outcome::finished) {
        error_stop(outcome, status);
        return;
    }
    finish_model();
    close_input();
    status = write_result(root, size) ? 0 : -1;
}

}  // namespace lpstage
