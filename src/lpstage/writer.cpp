// The MAT-file writer: the finished model as the variables NAME, BIG, A, b, c,
// lbounds, ubounds and ifree, in that order; for a reading with names, the
// way back after them.

#include <algorithm>
#include <string>
#include <vector>

#include "lpstage/console.h"
#include "lpstage/extended.h"
#include "lpstage/lpstage.h"
#include "lpstage/model.h"
#include "lpstageg/host.h"

namespace lpstage {

namespace {

bool put_column(host::MATFile* file, const char* name, const double* values, std::int32_t rows) {
    host::mxArray* array = host::mxCreateFull(rows, 1, 0);
    if (!array) return false;
    host::mxSetName(array, name);
    host::mxCopyReal8ToPtr(values, host::mxGetPr(array), rows);
    const bool written = host::matPutMatrix(file, array) == 0;
    host::mxFreeMatrix(array);
    return written;
}

// The copies follow the create and precede the put: a host may lend the
// sparse array the store's own tables in those copies instead of copying
// them (the standalone command does), so the array is complete only then.
bool put_matrix(host::MATFile* file) {
    host::mxArray* array = host::mxCreateSparse(lp.m, lp.n, lp.nz, 0);
    if (!array) return false;
    host::mxSetName(array, "A");
    host::mxCopyReal8ToPtr(lp.aval + 1, host::mxGetPr(array), lp.nz);
    host::mxCopyInteger4ToPtr(lp.rowind + 1, host::mxGetIr(array), lp.nz);
    host::mxCopyInteger4ToPtr(lp.colstart + 1, host::mxGetJc(array), lp.n + 1);
    const bool written = host::matPutMatrix(file, array) == 0;
    host::mxFreeMatrix(array);
    return written;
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

bool put_vector(host::MATFile* file, const char* name, const std::vector<double>& values) {
    return put_column(file, name, values.data(), static_cast<std::int32_t>(values.size()));
}

bool put_way_back(host::MATFile* file) {
    const WayBack back = way_back();
    const std::vector<std::string> objname{back.objname};
    return put_names(file, "rownames", back.rownames) && put_names(file, "colnames", back.colnames) &&
           put_names(file, "objname", objname, 0) && put_column(file, "objsense", &back.objsense, 1) &&
           put_vector(file, "colkind", back.colkind) && put_vector(file, "colorigin", back.colorigin) &&
           put_vector(file, "intcols", back.intcols);
}

}  // namespace

bool write_mat(const char* name, bool names) {
    host::MATFile* file = host::matOpen(name, "w");
    bool written = file != nullptr;
    if (written) {
        static const double big = BIG;
        written = host::matPutString(file, "NAME", lp.nameline, sizeof lp.nameline) == 0 &&
                  put_column(file, "BIG", &big, 1) && put_matrix(file) &&
                  put_column(file, "b", lp.b + 1, lp.m) && put_column(file, "c", lp.c + 1, lp.n) &&
                  put_column(file, "lbounds", lp.lbounds + 1, lp.n) &&
                  put_column(file, "ubounds", lp.ubounds + 1, lp.n) &&
                  put_column(file, "ifree", lp.ifree + 1, lp.nfree) && (!names || put_way_back(file));
        written = written ? host::matClose(file) == 0 : (host::matAbandon(file), false);
    }
    if (!written) {
        const std::string why =
            *host::matLastError() ? host::matLastError() : "cannot write " + std::string(name);
        sayf_path(name, " lpstage : %s ", why.c_str());
        return false;
    }
    say(" lpstage done ");
    return true;
}

bool write_result(const char* root, std::int32_t size) {
    char name[filename_length + 1];
    if (!compose_filename(root, size, "/tmp/default.mat", name)) return false;
    return write_mat(name, false);
}

}  // namespace lpstage
