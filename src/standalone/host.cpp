// Host operations of the standalone command on plain in-memory arrays; the
// MAT-file services are the shared ones of result/matfile.

#include "standalone/host.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "result/matfile.h"

namespace host {

// A sparse array here owns no entries: the copy operations into it lend it
// the module's own tables, which outlive the array (it is written and freed
// before the writer returns), so the largest variable is never copied. Its
// data addresses are therefore only targets for those copies.
struct mxArray {
    bool sparse = false;
    bool text = false;
    std::int32_t rows = 0, cols = 0;
    std::vector<double> pr;  // full arrays
    std::string chars;       // text, column by column
    std::string name;
    // Sparse: what the copies lent, and the addresses that stand for its parts.
    const double* lent_pr = nullptr;
    const std::int32_t* lent_ir = nullptr;
    const std::int32_t* lent_jc = nullptr;
    double pr_target = 0;
    std::int32_t ir_target = 0, jc_target = 0;
};

std::string* console_capture = nullptr;
bool (*interrupt_check)() = nullptr;

namespace {
mxArray* lending = nullptr;  // the sparse array being filled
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
    try {
        array->pr.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    } catch (const std::bad_alloc&) {
        delete array;  // no room for its values: no array, as for no room for it
        return nullptr;
    }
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

double* mxGetPr(mxArray* array) { return array->sparse ? &array->pr_target : array->pr.data(); }
mwIndex* mxGetIr(mxArray* array) { return reinterpret_cast<mwIndex*>(&array->ir_target); }
mwIndex* mxGetJc(mxArray* array) { return reinterpret_cast<mwIndex*>(&array->jc_target); }

void mxCopyReal8ToPtr(const double* from, double* to, std::int32_t count) {
    if (lending && to == &lending->pr_target) lending->lent_pr = from;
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
                            static_cast<std::size_t>(array->cols), array->pr.data());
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

double scalar_value(const mxArray* array) { return array->pr.at(0); }

}  // namespace host
