// The MAT-file writer: the finished store's variables in the order and kinds
// of result/variables.h.

#include "result/store_writer.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/host.h"
#include "result/variables.h"

namespace lpstage {

namespace {

// A host's array, freed however its writing ends.
struct ArrayOwner {
    host::mxArray* array;
    ~ArrayOwner() { host::mxFreeMatrix(array); }
};

// The copy of the whole column precedes the put: a host may lend the array
// the values instead of copying them (the standalone command does).
bool put_column(host::MATFile* file, const char* name, const double* values, std::size_t rows) {
    host::mxArray* array = host::mxCreateFull(static_cast<std::int32_t>(rows), 1, 0);
    if (!array) throw std::bad_alloc();  // a host's array it could not make
    const ArrayOwner owner{array};
    host::mxSetName(array, name);
    host::mxCopyReal8ToPtr(values, host::mxGetPr(array), static_cast<std::int32_t>(rows));
    return host::matPutMatrix(file, array) == 0;
}

// The copies follow the create and precede the put: a host may lend the
// sparse array the store's own tables in those copies instead of copying
// them (the standalone command does), so the array is complete only then.
bool put_matrix(host::MATFile* file, const char* name, const LpModel& lp) {
    host::mxArray* array = host::mxCreateSparse(lp.m, lp.n, lp.nz, 0);
    if (!array) throw std::bad_alloc();
    const ArrayOwner owner{array};
    host::mxSetName(array, name);
    host::mxCopyReal8ToPtr(lp.aval + 1, host::mxGetPr(array), lp.nz);
    host::mxCopyInteger4ToPtr(lp.rowind + 1, host::mxGetIr(array), lp.nz);
    host::mxCopyInteger4ToPtr(lp.colstart + 1, host::mxGetJc(array), lp.n + 1);
    return host::matPutMatrix(file, array) == 0;
}

// Names as a char matrix, a name a row, blank-padded to the longest; a list
// of names at least one character wide, since a k-by-0 matrix loads as
// 0-by-0 and so loses its k blank names (the one objname stays as it is).
bool put_names(host::MATFile* file, const char* variable, const std::vector<std::string>& names,
               std::size_t least = 1) {
    std::size_t width = names.empty() ? 0 : least;
    for (const std::string& name : names) width = std::max(width, name.size());
    std::vector<char> bytes(names.size() * width, ' ');
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names[i].size(); ++j) bytes[j * names.size() + i] = names[i][j];
    return host::matPutCharMatrix(file, variable, names.empty() ? 0 : names.size(), width, bytes.data()) == 0;
}

bool put_variable(host::MATFile* file, const Variable& variable, const LpModel& lp, const WayBack& back) {
    const Values values = variable.values(lp, back);
    switch (variable.kind) {
    case Kind::text: return host::matPutString(file, variable.name, values.text, values.length) == 0;
    case Kind::scalar:
    case Kind::column: return put_column(file, variable.name, values.numbers, values.count);
    case Kind::sparse: return put_matrix(file, variable.name, lp);
    case Kind::name: return put_names(file, variable.name, {*values.name}, 0);
    case Kind::names: return put_names(file, variable.name, *values.list);
    }
    return false;
}

bool put_all(host::MATFile* file, const LpModel& lp, bool names) {
    const WayBack back = names ? way_back(lp) : WayBack{};
    for (const Variable& variable : result_variables)
        if ((names || !variable.with_names) && !put_variable(file, variable, lp, back)) return false;
    return true;
}

// Releases the tables of a store (if any) on a thread of its own, joined
// when this ends; on the caller's thread where none can be started.
struct Release {
    std::thread thread;
    explicit Release(LpModel* lp) {
        if (!lp) return;
        try {
            thread = std::thread([lp] { release_tables(*lp); });
        } catch (const std::system_error&) {
            release_tables(*lp);
        }
    }
    ~Release() {
        if (thread.joinable()) thread.join();
    }
};

// write_mat, and with `release` the store's release once its variables are
// written, while the file is put in place.
bool write_store(const LpModel& lp, const char* path, bool names, const Sink& sink, LpModel* release) {
    bool written = false;
    try {
        // Made before the file, so that memory running out later cannot
        // keep it from being given up.
        const std::string no_memory = "cannot write " + std::string(path) + ": out of memory";
        host::MATFile* file = host::matOpen(path, "w", lp.source);
        if (file) {
            bool out_of_memory = false;
            try {
                written = put_all(file, lp, names);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;  // the way back's names, a variable's buffer
            }
            if (written) {
                // The variables are in the file, or in its buffer: the store
                // is no longer read.
                const Release releasing(release);
                written = host::matClose(file) == 0;
            } else {
                host::matAbandon(file, out_of_memory ? no_memory.c_str() : nullptr);
            }
        }
    } catch (const std::bad_alloc&) {
        written = false;  // before the file was made, or in its reason
    }
    if (!written) {
        const char* last = host::matLastError();
        const std::string why = *last ? last : "cannot write " + std::string(path) + ": out of memory";
        Console console;  // a message of its own, uncounted: the reading is over
        console.sink = sink;
        sayf_path(console, path, " lpstage : %s ", why.c_str());
        return false;
    }
    print(sink, " lpstage done ");
    return true;
}

}  // namespace

bool write_mat(const LpModel& lp, const char* path, bool names, const Sink& sink) {
    return write_store(lp, path, names, sink, nullptr);
}

bool write_mat_releasing(LpModel& lp, const char* path, bool names, const Sink& sink) {
    return write_store(lp, path, names, sink, &lp);
}

}  // namespace lpstage
