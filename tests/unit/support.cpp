/*
 * Lets a unit test run a whole reading in its own process and examine what comes out. A test
 * builds MPS text with line and mps, writes it into a TempRoot, calls stage on that root, and then
 * checks the status, the trail and the result file, the last through a separate MAT-file reader.
 * stage and console_of both point the one global host::console_capture at a local string and clear
 * it afterwards, so neither may run inside the other.
 */
#include "support.h"

#include "host/root_call.h"

#include <bzlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "lpstage/console.h"
#include "standalone/host.h"

namespace testing_support {

TempRoot::TempRoot() {
    // mkdtemp writes the unique name over the six X's, so this has to be a writable array.
    char pattern[] = "/tmp/lpstage-test-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    std::filesystem::create_directory(root + "/tmp");
}

TempRoot::~TempRoot() {
    std::error_code ignored;
    // The form with an error_code is used because an exception leaving a destructor would end the
    // test program.
    std::filesystem::remove_all(root, ignored);
}

void TempRoot::write_input(const std::string& text) const {
    std::ofstream out(input(), std::ios::binary);
    out << text;
}

namespace {

// Pads with blanks, on the left if right is set. Text longer than width is kept whole and pushes
// later fields along.
std::string field(const std::string& text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

}  // namespace

// Lays a record out in fixed-format columns: code from 1, name1 from 5, name2 from 15, value1
// ending at 36, name3 from 40, value2 ending at 61. An empty argument still takes its width in
// blanks, so what follows keeps its place; blanks at the end are cut.
std::string line(const std::string& code, const std::string& name1, const std::string& name2,
                 const std::string& value1, const std::string& name3, const std::string& value2) {
    std::string out = field(code, 3, false) + " " + field(name1, 8, false) + "  " + field(name2, 8, false) +
                      "  " + field(value1, 12, true) + "   " + field(name3, 8, false) + "  " +
                      field(value2, 12, true);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
}

// Each section's text must bring its own line breaks, as line does. The RHS heading is written
// even with nothing under it.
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

// Calls the gateway with nrhs copies of root as arguments. A GatewayError becomes text in
// call.error and leaves call.status at its initial value; otherwise the status is read from the
// first output.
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

// Goes left to right and does not search what it has put in: "aaa" with "aa" to "b" gives "ba".
// from must not be empty, or the search would never move on.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
        out.append(text, start, at - start).append(to);
    return out.append(text, start);
}

std::string console_of(const std::function<void(lpstage::Reading&)>& print) {
    std::string trail;
    host::console_capture = &trail;
    lpstage::LpModel lp;
    auto reading = std::make_unique<lpstage::Reading>();
    reading->lp = &lp;
    reading->console.sink = lpstage::host_sink();
    print(*reading);
    host::console_capture = nullptr;
    return trail;
}

Staged stage_text(const std::string& bytes) {
    TempRoot dir;
    dir.write_input(bytes);
    const Call call = stage(dir.root);
    // The input path differs from run to run; as F it lets trails be compared.
    return {replaced(call.trail, dir.input(), "F"), call.status,
            exists(dir.output()) ? read_file(dir.output()) : ""};
}

std::string bzip2_level(const std::string& text, int level) {
    // size goes in as the room available, for 1,000 bytes 1,000 + 10 + 600 = 1,610, and comes back
    // as the compressed length.
    unsigned size = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
    std::string out(size, '\0');
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                             static_cast<unsigned>(text.size()), level, 0, 0);
    out.resize(size);
    return out;
}

// A file that cannot be opened gives an empty string, so where that matters exists is asked first.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

namespace {

// A minimal reader of uncompressed Level 5 MAT-files in this machine's byte
// order, written from the format's description and independent of the writer.
struct Reader {
    std::string bytes;
    std::size_t at = 0;
    std::string path;

    [[noreturn]] void bad(const std::string& why) const {
        throw std::runtime_error(path + ": " + why + " at byte " + std::to_string(at));
    }
    std::uint32_t u32() {
        if (at + 4 > bytes.size()) bad("truncated");
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    // One data element: its type and its bytes; small elements included.
    std::pair<std::uint32_t, std::string> element() {
        // One word tells the two forms apart: 0x00010001 is small, with one byte of type 1 in the
        // four bytes after it, 8 bytes in all.
        const std::uint32_t type = u32();
        if (type >> 16) {  // small: byte count in the upper half, data in the next 4 bytes
            const std::uint32_t n = type >> 16;
            if (n > 4) bad("small element of " + std::to_string(n) + " bytes");
            std::string data = bytes.substr(at, n);
            at += 4;
            return {type & 0xffff, data};
        }
        const std::uint32_t n = u32();
        if (at + n > bytes.size()) bad("element runs past the end");
        std::string data = bytes.substr(at, n);
        // Data is padded to a multiple of 8: 12 bytes take (12 + 7) / 8 * 8 = 16, while 8 take 8.
        at += (n + 7) / 8 * 8;
        return {type, data};
    }
    template <typename T>
    std::vector<T> numbers(std::uint32_t want_type, const char* what) {
        auto [type, data] = element();
        if (type != want_type) bad(std::string(what) + " of type " + std::to_string(type));
        std::vector<T> out(data.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), data.data(), out.size() * sizeof(T));
        return out;
    }
};

}  // namespace

std::vector<MatVar> read_mat(const std::string& path) {
    if (!exists(path)) throw std::runtime_error("cannot open " + path);
    Reader in{read_file(path), 128, path};
    // The size is tested first because compare throws when 126 is past the end. IM is how the mark
    // reads in a file of little-endian order.
    if (in.bytes.size() < 128 || in.bytes.compare(126, 2, "IM") != 0) in.bad("no Level 5 header");
    std::vector<MatVar> vars;
    while (in.at < in.bytes.size()) {
        if (in.u32() != 14) in.bad("no miMATRIX element");
        const std::size_t end = in.u32() + in.at;
        const auto flags = in.numbers<std::uint32_t>(6, "array flags");
        const auto dims = in.numbers<std::int32_t>(5, "dimensions");
        if (flags.size() != 2 || dims.size() != 2) in.bad("array flags or dimensions");
        MatVar out;
        out.name = in.element().second;
        out.rows = static_cast<std::size_t>(dims[0]);
        out.cols = static_cast<std::size_t>(dims[1]);
        const std::uint32_t array_class = flags[0] & 0xff;
        if (array_class == 5) {
            out.sparse = true;
            out.ir = in.numbers<std::uint32_t>(6, "row indices");
            out.jc = in.numbers<std::uint32_t>(6, "column starts");
            out.values = in.numbers<double>(9, "values");
            out.nzmax = flags[1];
            if (out.ir.size() != out.nzmax || out.values.size() != out.nzmax) in.bad("nzmax");
            // jc holds a start for each column and one more for the end: column c has the entries
            // from jc[c] up to, but without, jc[c + 1]. Its last value may be below nzmax, which
            // counts spare room too.
            if (out.jc.size() != out.cols + 1 || out.jc.back() > out.nzmax) in.bad("column starts");
        } else if (array_class == 4) {
            out.text = true;
            out.chars = in.numbers<std::uint16_t>(4, "characters");
        } else if (array_class == 6) {
            out.values = in.numbers<double>(9, "values");
        } else {
            in.bad("array class " + std::to_string(array_class));
        }
        if (in.at != end) in.bad("variable " + out.name + " does not end where its tag says");
        vars.push_back(std::move(out));
    }
    return vars;
}

// The reference points into vars, so the caller must keep that vector alive while using it.
const MatVar& var(const std::vector<MatVar>& vars, const std::string& name) {
    for (const auto& v : vars)
        if (v.name == name) return v;
    throw std::runtime_error("no variable " + name);
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Stages text, which must stop with message in its trail; {file} there becomes the input's path,
// known only once the folder exists. If earlier is given, it is staged first and its result must
// survive byte for byte. A failed ASSERT leaves this function only, not the calling test.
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
    EXPECT_NE(call.trail.find(message), std::string::npos)
        << "wanted: " << message << "\ngot: " << call.trail;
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
