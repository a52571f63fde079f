// The reading driver: opens the input, runs the sections in their fixed
// order, finishes the model and hands it to the MAT-file writer. Every failed
// reading leaves through the error stop.

#include <cstring>
#include <initializer_list>

#include "lpstage/console.h"
#include "lpstage/lpstage.h"
#include "lpstage/model.h"
#include "lpstage/record.h"
#include "lpstage/sections.h"

namespace lpstage {

namespace {

char filename[filename_length];

void error_stop(Stop stop, std::int32_t& status) {
    switch (stop) {
    case Stop::rows: say(" rdmps : too many rows. "); break;
    case Stop::columns: say(" rdmps : too many columns. limit = "); break;
    case Stop::entries: say(" rdmps : too many matrix entries. "); break;
    case Stop::free_vars: say(" rdmps : too many free variables. "); break;
    case Stop::none:
    case Stop::error: break;
    }
    close_input();
    status = -1;
}

Stop read_sections() {
    if (!RDC1("NAME", 4)) return Stop::error;
    push_back();
    read_line80(lp.nameline);
    say(" NAME done ");
    for (Stop (*section)() : {read_rows, read_columns, read_rhs, read_ranges, read_bounds})
        if (Stop stop = section(); stop != Stop::none) return stop;
    return RDC1("ENDATA", 6) ? Stop::none : Stop::error;
}

void finish_model() {
    if (lp.objname == name_of("PROFIT  "))
        for (std::int32_t j = 1; j <= lp.n; ++j) lp.c[j] = -lp.c[j];
    say(" reading done ");
    for (std::int32_t k = 1; k <= lp.nz; ++k) --lp.rowind[k];
    for (std::int32_t j = 1; j <= lp.n; ++j) --lp.colstart[j];
    lp.colstart[lp.n + 1] = lp.nz;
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

void LPSTAGE(const char* root, const std::int32_t& size, std::int32_t& status) {
    lp.nfree = 0;
    lp.objfound = false;
    char name[filename_length + 1];
    if (!compose_filename(root, size, "/tmp/in.mps", name) || !open_input(name)) {
        status = -1;
        return;
    }
    if (Stop stop = read_sections(); stop != Stop::none) {
        error_stop(stop, status);
        return;
    }
    finish_model();
    close_input();
    status = write_result(root, size) ? 0 : -1;
}

}  // namespace lpstage
