// [status, lp] = lpstage_readmex(file, format, names, bounds): status 0 and the
// struct when the reading finished, -1 and [] when it stopped (the console
// says why). The struct's fields are the eight variables of the MAT-file, as
// load gives them, then for names the way back.

#include "mex/read_gateway.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/root_call.h"
#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "mex/real_api.h"
#include "result/variables.h"

namespace mexread {

namespace {

using mexapi::Array;

const char usage[] =
    "usage: [status, lp] = lpstage_readmex(file, format, names, bounds[, threads]), with file a text, "
    "format 'auto', 'fixed' or 'free', names true or false, bounds 'ignore' or 'standard' and threads "
    "0 (the default count) or 1 to 256";

[[noreturn]] void refuse(const char* text) { mexapi::error("lpstage:usage", text); }

lpstage::ReadOptions options_of(const Array* format) {
    std::string word;
    if (!mexapi::is_text(format) || !mexapi::get_text(format, word)) refuse(usage);
    lpstage::ReadOptions options;
    if (word == "auto") options.format = lpstage::Format::automatic;
    else if (word == "fixed") options.format = lpstage::Format::fixed;
    else if (word == "free") options.format = lpstage::Format::free;
    else refuse(usage);
    return options;
}

int threads_of(const Array* threads) {
    if (!mexapi::is_scalar(threads)) refuse(usage);
    const double count = mexapi::scalar(threads);
    if (!(count >= 0 && count <= 256) || count != static_cast<int>(count)) refuse(usage);
    return static_cast<int>(count);
}

lpstage::Bounds bounds_of(const Array* bounds) {
    std::string word;
    if (!mexapi::is_text(bounds) || !mexapi::get_text(bounds, word)) refuse(usage);
    if (word == "ignore") return lpstage::Bounds::ignore;
    if (word == "standard") return lpstage::Bounds::standard;
    refuse(usage);
}

bool names_of(const Array* names) {
    // NaN is neither true nor false: refused, as lpstage_read.m refuses it.
    if (!mexapi::is_scalar(names) || std::isnan(mexapi::scalar(names))) refuse(usage);
    return mexapi::scalar(names) != 0;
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

// The store's matrix, with its 0-based tables widened to the host's indices.
Array* matrix(const lpstage::LpModel& lp) {
    const auto m = static_cast<std::size_t>(lp.m), n = static_cast<std::size_t>(lp.n);
    const auto nz = static_cast<std::size_t>(lp.nz);
    Array* array = mexapi::create_sparse(m, n, nz);
    if (nz > 0) std::memcpy(mexapi::values(array), lp.aval + 1, nz * sizeof(double));
    std::copy(lp.rowind + 1, lp.rowind + 1 + nz, mexapi::row_indices(array));
    std::copy(lp.colstart + 1, lp.colstart + 2 + n, mexapi::column_starts(array));
    return array;
}

Array* text(const std::string& bytes) { return mexapi::create_text(bytes.data(), bytes.size()); }

Array* names(const std::vector<std::string>& list) {
    Array* cell = mexapi::create_cell(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) mexapi::set_cell(cell, i, text(list[i]));
    return cell;
}

Array* value_of(const lpstage::Variable& variable, const lpstage::LpModel& lp, const lpstage::WayBack& back) {
    const lpstage::Values values = variable.values(lp, back);
    switch (variable.kind) {
    case lpstage::Kind::text: return mexapi::create_text(values.text, values.length);
    case lpstage::Kind::scalar: return scalar(values.numbers[0]);
    case lpstage::Kind::column: return column(values.numbers, values.count);
    case lpstage::Kind::sparse: return matrix(lp);
    case lpstage::Kind::name: return text(*values.name);
    case lpstage::Kind::names: return names(*values.list);
    }
    return nullptr;
}

// The struct of the result's variables, as load gives them from the MAT-file.
Array* result(const lpstage::LpModel& lp, bool with_names, const lpstage::WayBack& back) {
    const char* fields[lpstage::variable_count(true)];
    const std::size_t count = lpstage::variable_count(with_names);
    for (std::size_t i = 0; i < count; ++i) fields[i] = lpstage::result_variables[i].name;
    Array* record = mexapi::create_struct(fields, static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i)
        mexapi::set_field(record, static_cast<int>(i), value_of(lpstage::result_variables[i], lp, back));
    return record;
}

}  // namespace

void gateway(int nlhs, void* plhs[], int nrhs, const void* prhs[]) {
    if (nrhs < 4 || nrhs > 5 || nlhs > 2) refuse(usage);
    std::string path;
    if (!mexapi::is_text(prhs[0]) || mexapi::rows(prhs[0]) != 1) refuse(usage);
    if (!mexapi::get_text(prhs[0], path)) refuse("lpstage_readmex: the file name holds a NUL character");
    lpstage::ReadOptions options = options_of(prhs[1]);
    options.bounds = bounds_of(prhs[3]);
    if (nrhs == 5) options.threads = threads_of(prhs[4]);
    const bool with_names = names_of(prhs[2]);

    const lpstage::Sink sink = lpstage::host_sink();
    lpstage::LpModel lp;
    bool finished = lpstage::read_file(path.c_str(), options, lp, sink);
    // The way back is made before any array, so that memory running out
    // there stops the call as a stopped reading, with nothing half made.
    lpstage::WayBack back;
    if (finished && with_names) {
        try {
            back = lpstage::way_back(lp);
        } catch (const std::bad_alloc&) {
            lpstage::print(sink, " rdmps : out of memory for the names of the result ");
            finished = false;
        }
    }
    Array* staged = nullptr;
    if (finished) {
        // The host's arrays: the ones made before memory ran out are the
        // host's to free when the call ends, as for any array not returned.
        try {
            staged = result(lp, with_names, back);
        } catch (const std::bad_alloc&) {
            lpstage::print(sink, " rdmps : out of memory for the result ");
            finished = false;
        }
    }
    if (!finished) staged = mexapi::create_full(0, 0);
    // The struct holds its own copy: the store's memory goes back now.
    lpstage::release_tables(lp);
    if (finished) lpstage::print(sink, " lpstage done ");
    lpstage::print(sink, finished ? "STATUS = 0" : "STATUS NONZERO");
    plhs[0] = scalar(finished ? 0 : -1);
    if (nlhs == 2) plhs[1] = staged;
    else mexapi::destroy(staged);
}

}  // namespace mexread
