// Test helpers: a scratch root folder, fixed-column MPS lines, one call of the
// module as a host makes it, and MAT-files read back by a reader of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lpstage/reading.h"

namespace testing_support {

// A fresh folder ROOT with ROOT/tmp, removed with everything in it.
struct TempRoot {
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    std::string root;
    std::string input() const { return root + "/tmp/in.mps"; }
    std::string output() const { return root + "/tmp/default.mat"; }
    void write_input(const std::string& text) const;
};

// A data line: code in columns 1-3, names from columns 5, 15 and 40, values
// right-justified in columns 25-36 and 50-61 (blank when empty).
std::string line(const std::string& code, const std::string& name1, const std::string& name2 = "",
                 const std::string& value1 = "", const std::string& name3 = "",
                 const std::string& value2 = "");

// NAME, ROWS ... ENDATA around the given section bodies; each body is the
// text of its data lines. An empty optional section is left out.
std::string mps(const std::string& rows, const std::string& columns, const std::string& rhs = "",
                const std::string& ranges = "", const std::string& bounds = "");

struct Call {
    std::string trail;  // everything the module printed
    int status = 99;    // the output value, 0 or -1
    std::string error;  // the gateway's error text, if it raised one
};

// s = lpstage(root), with the given numbers of inputs and outputs.
Call stage(const std::string& root, int nlhs = 1, int nrhs = 1);

// One reading of `bytes` as the input of a root of its own.
struct Staged {
    std::string trail;  // everything the module printed, the input's path written as F
    int status = 99;    // the output value, 0 or -1
    std::string mat;    // the result file's bytes; empty when none was written
};
Staged stage_text(const std::string& bytes);

// What `print` writes on the console of a fresh reading (its repeated
// messages counted from none), which fills a store of its own.
std::string console_of(const std::function<void(lpstage::Reading&)>& print);

// The text compressed by bzip2 at the level (1 to 9: blocks of 100,000 to
// 900,000 bytes).
std::string bzip2_level(const std::string& text, int level);

// The text with every `from` replaced by `to`.
std::string replaced(const std::string& text, const std::string& from, const std::string& to);

// The progress messages of a successful reading.
extern const std::string success_trail;

// Stages text and expects a stopped reading: status -1, `message` in the
// trail ("{file}" stands for the input's path), the trail ending in
// "STATUS NONZERO", no " lpstage done " and no result file. With `earlier`, a
// good file staged first in the same root, its result must come through byte
// for byte, with nothing left beside it.
void expect_stopped(const std::string& text, std::string message, const std::string& earlier = "");

bool ends_with(const std::string& text, const std::string& end);

std::string read_file(const std::string& path);
bool exists(const std::string& path);

struct MatVar {
    std::string name;
    bool sparse = false;
    bool text = false;
    std::size_t rows = 0, cols = 0;
    std::vector<double> values;         // full: all; sparse: nzmax of them, the entries first
    std::vector<std::uint32_t> ir, jc;  // sparse only; ir holds nzmax row indices
    std::uint32_t nzmax = 0;            // sparse only: the room the array flags give
    std::vector<std::uint16_t> chars;   // text only
};

// Every variable of a MAT-file, in file order.
std::vector<MatVar> read_mat(const std::string& path);
const MatVar& var(const std::vector<MatVar>& vars, const std::string& name);

// Bit-for-bit equality of doubles (tells -0.0 from 0.0).
bool same_bits(double a, double b);

}  // namespace testing_support
