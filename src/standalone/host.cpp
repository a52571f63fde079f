// Host operations of the standalone command on plain in-memory arrays; the
// MAT-file services are the shared ones of result/matfile.

#include "standalone/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "result/matfile.h"

namespace host {

// The copy operations into the array last made lend it the module's own
// tables, which outlive the array (it is written and freed before the
// writer returns), so that no variable is copied on its way to the file:
// a sparse array owns no entries, and its data addresses are only targets
// for those copies; a full array whose values are copied whole in one copy
// is written from the lent values.
struct FreeValues {
    void operator()(double* values) const { std::free(values); }
};

struct mxArray {
    bool sparse = false;
    bool text = false;
    std::int32_t rows = 0, cols = 0;
    // A full array's values, zero until written: the pages of a large one
    // are the kernel's zero pages until then, and cost nothing when lent.
    std::unique_ptr<double[], FreeValues> pr;
    std::string chars;  // text, column by column
    std::string name;
    // What the copies lent, and the addresses that stand for a sparse array's parts.
    const double* lent_pr = nullptr;
    const std::int32_t* lent_ir = nullptr;
    const std::int32_t* lent_jc = nullptr;
    double pr_target = 0;
    std::int32_t ir_target = 0, jc_target = 0;
};

std::string* console_capture = nullptr;
bool (*interrupt_check)() = nullptr;

namespace {
mxArray* lending = nullptr;  // the array being filled: the last one made
}  // namespace

void mexPrintf(const char* text, std::size_t length) {
    if (console_capture) console_capture->append(text, length);
    else std::fwrite(text, 1, length, stdout);
}

void mexErrMsgTxt(const char* text) { throw GatewayError(text); }

bool interrupt_pending() { return interrupt_check && interrupt_check(); }

std::int32_t mxGetM(const mxArray* array) { return array->rows; }
std::int32_t mxGetN(const mxArray* array) { return array->cols; }

std::int32_t mxGetString(const mxArray* array, char* field, std::int32_t length) {
    if (!array->text || array->chars.size() > static_cast<std::size_t>(length)) return 1;
    std::memcpy(field, array->chars.data(), array->chars.size());
    return 0;
}

mxArray* mxCreateFull(std::int32_t rows, std::int32_t cols, std::int32_t) {
    auto* array = new (std::nothrow) mxArray;
    if (!array) return nullptr;
    array->rows = rows;
    array->cols = cols;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    array->pr.reset(static_cast<double*>(std::calloc(count > 0 ? count : 1, sizeof(double))));
    if (!array->pr) {
        delete array;  // no room for its values: no array, as for no room for it
        return nullptr;
    }
    lending = array;
    return array;
}

mxArray* mxCreateSparse(std::int32_t rows, std::int32_t cols, std::int32_t nzmax, std::int32_t) {
    auto* array = new (std::nothrow) mxArray;
    if (!array) return nullptr;
    array->sparse = true;
    array->rows = rows;
    array->cols = cols;
    (void)nzmax;
    lending = array;
    return array;
}

double* mxGetPr(mxArray* array) { return array->sparse ? &array->pr_target : array->pr.get(); }
mwIndex* mxGetIr(mxArray* array) { return reinterpret_cast<mwIndex*>(&array->ir_target); }
mwIndex* mxGetJc(mxArray* array) { return reinterpret_cast<mwIndex*>(&array->jc_target); }

void mxCopyReal8ToPtr(const double* from, double* to, std::int32_t count) {
    const bool whole =
        lending && (lending->sparse || std::int64_t{count} == std::int64_t{lending->rows} * lending->cols);
    if (whole && to == mxGetPr(lending)) lending->lent_pr = from;
    else if (count > 0) std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(count));
}

void mxCopyInteger4ToPtr(const std::int32_t* from, mwIndex* to, std::int32_t) {
    if (lending && to == reinterpret_cast<mwIndex*>(&lending->ir_target)) lending->lent_ir = from;
    if (lending && to == reinterpret_cast<mwIndex*>(&lending->jc_target)) lending->lent_jc = from;
}

void mxSetName(mxArray* array, const char* name) { array->name = name; }
void mxFreeMatrix(mxArray* array) {
    if (array == lending) lending = nullptr;
    delete array;
}

int matPutMatrix(MATFile* file, const mxArray* array) {
    if (!array->sparse)
        return mat_put_full(file, array->name.c_str(), static_cast<std::size_t>(array->rows),
                            static_cast<std::size_t>(array->cols),
                            array->lent_pr ? array->lent_pr : array->pr.get());
    if (!array->lent_jc) return 1;  // never filled
    // Indices are never negative: the 32-bit values are the unsigned ones.
    return mat_put_sparse(file, array->name.c_str(), static_cast<std::size_t>(array->rows),
                          static_cast<std::size_t>(array->cols), array->lent_pr,
                          reinterpret_cast<const std::uint32_t*>(array->lent_ir),
                          reinterpret_cast<const std::uint32_t*>(array->lent_jc));
}

mxArray* make_text(const std::string& text) {
    auto* array = new mxArray;
    array->text = true;
    array->rows = 1;
    array->cols = static_cast<std::int32_t>(text.size());
    array->chars = text;
    return array;
}

double scalar_value(const mxArray* array) { return array->lent_pr ? array->lent_pr[0] : array->pr[0]; }

}  // namespace host
