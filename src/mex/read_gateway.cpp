// [status, lp] = lpstage_readmex(file, format, names): status 0 and the
// struct when the reading finished, -1 and [] when it stopped (the console
// says why). The struct's fields are the eight variables of the MAT-file, as
// load gives them, then for names the way back.

#include "mex/read_gateway.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "mex/real_api.h"

namespace mexread {

namespace {

using mexapi::Array;

const char usage[] =
    "usage: [status, lp] = lpstage_readmex(file, format, names), with file a text, "
    "format 'auto', 'fixed' or 'free' and names true or false";

[[noreturn]] void refuse(const char* text) { mexapi::error("lpstage:usage", text); }

lpstage::ReadOptions options_of(const Array* format, const Array* names) {
    std::string word;
    if (!mexapi::is_text(format) || !mexapi::get_text(format, word)) refuse(usage);
    lpstage::ReadOptions options;
    if (word == "auto") options.format = lpstage::Format::automatic;
    else if (word == "fixed") options.format = lpstage::Format::fixed;
    else if (word == "free") options.format = lpstage::Format::free;
    else refuse(usage);
    // NaN is neither true nor false: refused, as lpstage_read.m refuses it.
    if (!mexapi::is_scalar(names) || std::isnan(mexapi::scalar(names))) refuse(usage);
    options.names = mexapi::scalar(names) != 0;
    return options;
}

Array* scalar(double value) {
    Array* array = mexapi::create_full(1, 1);
    mexapi::values(array)[0] = value;
    return array;
}

// A column of count doubles (count-by-1, also when empty).
Array* column(const double* values, std::size_t count) {
    Array* array = mexapi::create_full(count, 1);
    if (count > 0) std::memcpy(mexapi::values(array), values, count * sizeof(double));
    return array;
}

Array* column(const std::vector<double>& values) { return column(values.data(), values.size()); }

// The store's matrix, with its 0-based tables widened to the host's indices.
Array* matrix() {
    const auto m = static_cast<std::size_t>(lpstage::lp.m), n = static_cast<std::size_t>(lpstage::lp.n);
    const auto nz = static_cast<std::size_t>(lpstage::lp.nz);
    Array* array = mexapi::create_sparse(m, n, nz);
    if (nz > 0) std::memcpy(mexapi::values(array), lpstage::lp.aval + 1, nz * sizeof(double));
    std::copy(lpstage::lp.rowind + 1, lpstage::lp.rowind + 1 + nz, mexapi::row_indices(array));
    std::copy(lpstage::lp.colstart + 1, lpstage::lp.colstart + 2 + n, mexapi::column_starts(array));
    return array;
}

Array* text(const std::string& bytes) { return mexapi::create_text(bytes.data(), bytes.size()); }

Array* names(const std::vector<std::string>& list) {
    Array* cell = mexapi::create_cell(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) mexapi::set_cell(cell, i, text(list[i]));
    return cell;
}

const char* const fields[] = {"NAME",    "BIG",      "A",       "b",         "c",
                              "lbounds", "ubounds",  "ifree",   "rownames",  "colnames",
                              "objname", "objsense", "colkind", "colorigin", "intcols"};
constexpr int plain_fields = 8;
constexpr int all_fields = sizeof fields / sizeof fields[0];

Array* result(bool with_names) {
    const lpstage::LpModel& lp = lpstage::lp;
    Array* record = mexapi::create_struct(fields, with_names ? all_fields : plain_fields);
    const auto m = static_cast<std::size_t>(lp.m), n = static_cast<std::size_t>(lp.n);
    int field = 0;
    for (Array* value : {mexapi::create_text(lp.nameline, sizeof lp.nameline), scalar(lpstage::BIG), matrix(),
                         column(lp.b + 1, m), column(lp.c + 1, n), column(lp.lbounds + 1, n),
                         column(lp.ubounds + 1, n), column(lp.ifree + 1, static_cast<std::size_t>(lp.nfree))})
        mexapi::set_field(record, field++, value);
    if (with_names) {
        const lpstage::WayBack back = lpstage::way_back();
        for (Array* value :
             {names(back.rownames), names(back.colnames), text(back.objname), scalar(back.objsense),
              column(back.colkind), column(back.colorigin), column(back.intcols)})
            mexapi::set_field(record, field++, value);
    }
    return record;
}

}  // namespace

void gateway(int nlhs, void* plhs[], int nrhs, const void* prhs[]) {
    if (nrhs != 3 || nlhs > 2) refuse(usage);
    std::string path;
    if (!mexapi::is_text(prhs[0]) || mexapi::rows(prhs[0]) != 1) refuse(usage);
    if (!mexapi::get_text(prhs[0], path)) refuse("lpstage_readmex: the file name holds a NUL character");
    const lpstage::ReadOptions options = options_of(prhs[1], prhs[2]);

    const bool finished = lpstage::read_file(path.c_str(), options);
    Array* lp = finished ? result(options.names) : mexapi::create_full(0, 0);
    // The struct holds its own copy: the store's memory goes back now, not at
    // the next reading.
    lpstage::release_tables();
    if (finished) lpstage::say(" lpstage done ");
    lpstage::say(finished ? "STATUS = 0" : "STATUS NONZERO");
    plhs[0] = scalar(finished ? 0 : -1);
    if (nlhs == 2) plhs[1] = lp;
    else mexapi::destroy(lp);
}

}  // namespace mexread
