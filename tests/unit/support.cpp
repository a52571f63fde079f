#include "support.h"

#include <matio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "standalone/host.h"

namespace testing_support {

TempRoot::TempRoot() {
    char pattern[] = "/tmp/lpstage-test-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    std::filesystem::create_directory(root + "/tmp");
}

TempRoot::~TempRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void TempRoot::write_input(const std::string& text) const {
    std::ofstream out(input(), std::ios::binary);
    out << text;
}

namespace {

std::string field(const std::string& text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

}  // namespace

std::string line(const std::string& code, const std::string& name1, const std::string& name2,
                 const std::string& value1, const std::string& name3, const std::string& value2) {
    std::string out = field(code, 3, false) + " " + field(name1, 8, false) + "  " +
                      field(name2, 8, false) + "  " + field(value1, 12, true) + "   " +
                      field(name3, 8, false) + "  " + field(value2, 12, true);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
}

std::string mps(const std::string& rows, const std::string& columns, const std::string& rhs,
                const std::string& ranges, const std::string& bounds) {
    std::string out = "NAME          TEST\nROWS\n" + rows + "COLUMNS\n" + columns + "RHS\n" + rhs;
    if (!ranges.empty()) out += "RANGES\n" + ranges;
    if (!bounds.empty()) out += "BOUNDS\n" + bounds;
    return out + "ENDATA\n";
}

const std::string success_trail =
    " NAME done  ROWS done  COLUMNS done  RHS done  RANGES done  BOUNDS done "
    " reading done  lpstage done STATUS = 0";

Call stage(const std::string& root, int nlhs, int nrhs) {
    Call call;
    std::vector<host::mxArray*> inputs;
    for (int i = 0; i < nrhs; ++i) inputs.push_back(host::make_text(root));
    host::mxArray* outputs[1] = {nullptr};
    host::console_capture = &call.trail;
    try {
        host::mexFunction(nlhs, outputs, nrhs, const_cast<const host::mxArray**>(inputs.data()));
        call.status = static_cast<int>(host::scalar_value(outputs[0]));
    } catch (const host::GatewayError& error) {
        call.error = error.what();
    }
    host::console_capture = nullptr;
    for (auto* array : inputs) host::mxFreeMatrix(array);
    if (outputs[0]) host::mxFreeMatrix(outputs[0]);
    return call;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<MatVar> read_mat(const std::string& path) {
    std::vector<MatVar> vars;
    mat_t* file = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
    if (!file) throw std::runtime_error("cannot open " + path);
    while (matvar_t* info = Mat_VarReadNextInfo(file)) {
        matvar_t* v = Mat_VarRead(file, info->name);
        Mat_VarFree(info);
        if (!v) break;
        MatVar out;
        out.name = v->name;
        out.rows = v->dims[0];
        out.cols = v->dims[1];
        if (v->class_type == MAT_C_SPARSE) {
            auto* sp = static_cast<mat_sparse_t*>(v->data);
            out.sparse = true;
            out.jc.assign(sp->jc, sp->jc + sp->njc);
            const std::uint32_t nnz = out.jc.empty() ? 0 : out.jc.back();
            out.ir.assign(sp->ir, sp->ir + nnz);
            auto* pr = static_cast<double*>(sp->data);
            out.values.assign(pr, pr + nnz);
        } else if (v->class_type == MAT_C_CHAR) {
            out.text = true;
            const std::size_t n = out.rows * out.cols;
            if (v->data_type == MAT_T_UINT16 || v->data_type == MAT_T_UTF16) {
                auto* d = static_cast<std::uint16_t*>(v->data);
                out.chars.assign(d, d + n);
            } else {
                auto* d = static_cast<std::uint8_t*>(v->data);
                out.chars.assign(d, d + n);
            }
        } else {
            const std::size_t n = out.rows * out.cols;
            auto* d = static_cast<double*>(v->data);
            if (n) out.values.assign(d, d + n);
        }
        Mat_VarFree(v);
        vars.push_back(std::move(out));
    }
    Mat_Close(file);
    return vars;
}

const MatVar& var(const std::vector<MatVar>& vars, const std::string& name) {
    for (const auto& v : vars)
        if (v.name == name) return v;
    throw std::runtime_error("no variable " + name);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void expect_stopped(const std::string& text, std::string message, const std::string& earlier) {
    TempRoot dir;
    if (auto at = message.find("{file}"); at != std::string::npos) message.replace(at, 6, dir.input());
    std::string before;
    if (!earlier.empty()) {
        dir.write_input(earlier);
        ASSERT_EQ(stage(dir.root).status, 0) << "the earlier file did not stage";
        before = read_file(dir.output());
    }
    dir.write_input(text);
    const Call call = stage(dir.root);
    EXPECT_EQ(call.status, -1) << call.trail;
    EXPECT_NE(call.trail.find(message), std::string::npos) << "wanted: " << message << "\ngot: " << call.trail;
    EXPECT_TRUE(ends_with(call.trail, "STATUS NONZERO")) << call.trail;
    EXPECT_EQ(call.trail.find(" lpstage done "), std::string::npos) << call.trail;
    if (earlier.empty()) {
        EXPECT_FALSE(exists(dir.output())) << "a stopped reading wrote " << dir.output();
        return;
    }
    EXPECT_TRUE(read_file(dir.output()) == before) << "the earlier result changed";
    for (const auto& entry : std::filesystem::directory_iterator(dir.root + "/tmp"))
        EXPECT_TRUE(entry.path().filename() == "in.mps" || entry.path().filename() == "default.mat")
            << "left behind: " << entry.path();
}

}  // namespace testing_support
