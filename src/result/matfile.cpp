// MAT-file services: the Level 5 format, uncompressed, in the machine's own
// byte order (the header's endian mark says which), with a fixed header text,
// so the same model always gives the same bytes.
//
// A file is a 128-byte header and one miMATRIX element per variable: array
// flags, dimensions, name, then the data elements. Every element is an 8-byte
// tag (type, byte count) and its data padded with zeros to 8 bytes; a name of
// 1 to 4 bytes is packed into its tag instead. Files are written through an
// AtomicFile, so nothing appears under the name until the file is complete.

#include "result/matfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "result/atomic_file.h"

namespace host {

struct MATFile {
    AtomicFile out;
};

namespace {

// Data types and array classes of the format.
constexpr std::uint32_t miINT8 = 1, miUINT16 = 4, miINT32 = 5, miUINT32 = 6, miDOUBLE = 9, miMATRIX = 14;
constexpr std::uint32_t mxCHAR_CLASS = 4, mxSPARSE_CLASS = 5, mxDOUBLE_CLASS = 6;

constexpr char header_text[] = "MATLAB 5.0 MAT-file, written by lpstage";

thread_local std::string last_error;  // matLastError: each thread's own

int fail(MATFile* file, const std::string& why) {
    if (file && file->out.error.empty()) file->out.error = why;
    if (last_error.empty()) last_error = why;
    return 1;
}

// The file's own failure, if writing met one, becomes the last error.
int result(MATFile* file) { return file->out.error.empty() ? 0 : fail(file, file->out.error); }

bool usable(MATFile* file) { return file && file->out.error.empty(); }

std::uint64_t padded(std::uint64_t bytes) { return (bytes + 7) / 8 * 8; }

// Bytes of one data element holding `bytes` bytes.
std::uint64_t element(std::uint64_t bytes) { return 8 + padded(bytes); }
std::uint64_t name_element(std::size_t length) { return length >= 1 && length <= 4 ? 8 : element(length); }

void put(MATFile* file, const void* data, std::size_t bytes) { atomic_write(file->out, data, bytes); }

void put_u32(MATFile* file, std::uint32_t value) { put(file, &value, sizeof value); }

void put_tag(MATFile* file, std::uint32_t type, std::uint64_t bytes) {
    put_u32(file, type);
    put_u32(file, static_cast<std::uint32_t>(bytes));
}

void put_element(MATFile* file, std::uint32_t type, const void* data, std::uint64_t bytes) {
    static const unsigned char zeros[8] = {};
    put_tag(file, type, bytes);
    put(file, data, bytes);
    put(file, zeros, padded(bytes) - bytes);
}

// The miMATRIX tag and everything before the data: array flags, dimensions
// and name. `data_bytes` is the size of the data elements that follow.
int begin_matrix(MATFile* file, const char* name, std::uint32_t array_class, std::uint64_t nzmax,
                 std::size_t rows, std::size_t cols, std::uint64_t data_bytes) {
    const std::size_t length = std::strlen(name);
    const std::uint64_t bytes = 16 + 16 + name_element(length) + data_bytes;
    constexpr auto int32_max = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (bytes > std::numeric_limits<std::uint32_t>::max() || rows > int32_max || cols > int32_max)
        return fail(file, "cannot write " + file->out.target + ": the variable " + name +
                              " is too large for a Level 5 MAT-file, whose variables hold at most 4 GiB");
    put_tag(file, miMATRIX, bytes);
    const std::uint32_t flags[2] = {array_class, static_cast<std::uint32_t>(nzmax)};
    put_element(file, miUINT32, flags, sizeof flags);
    const std::int32_t dims[2] = {static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols)};
    put_element(file, miINT32, dims, sizeof dims);
    if (length >= 1 && length <= 4) {
        // Small element: the byte count in the upper half of the type word.
        char packed[4] = {};
        std::memcpy(packed, name, length);
        put_u32(file, static_cast<std::uint32_t>(length) << 16 | miINT8);
        put(file, packed, sizeof packed);
    } else {
        put_element(file, miINT8, name, length);
    }
    return 0;
}

}  // namespace

const char* matLastError() { return last_error.c_str(); }

MATFile* matOpen(const char* name, const char* mode, const lpstage::FileIdentity& source) {
    last_error.clear();
    if (std::strcmp(mode, "w") != 0) {
        fail(nullptr, std::string("MAT-files are only written, not opened with mode ") + mode);
        return nullptr;
    }
    auto* file = new MATFile;
    bool opened = false;
    try {
        opened = atomic_open(file->out, name, source);
    } catch (const std::bad_alloc&) {
        delete file;  // memory ran out before its temporary was made
        throw;
    }
    if (!opened) {
        fail(file, file->out.error);
        delete file;
        return nullptr;
    }
    // Header: the text, NUL-ended and blank-padded to 116 bytes, 8 blanks
    // where no subsystem data is, the version 0x0100 and the endian mark "IM"
    // as written by this machine.
    unsigned char header[128];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, header_text, sizeof header_text);
    const std::uint16_t version = 0x0100, endian = ('M' << 8) | 'I';
    std::memcpy(header + 124, &version, 2);
    std::memcpy(header + 126, &endian, 2);
    put(file, header, sizeof header);
    return file;
}

int matPutString(MATFile* file, const char* name, const char* text, std::size_t length) {
    if (!usable(file)) return 1;
    // One character per byte, with the byte's value as its code (0 to 255):
    // MATLAB reads these codes as they are, Octave as the same characters.
    std::vector<std::uint16_t> codes(length);
    for (std::size_t i = 0; i < length; ++i) codes[i] = static_cast<unsigned char>(text[i]);
    const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(length);
    if (begin_matrix(file, name, mxCHAR_CLASS, 0, 1, length, element(bytes)) != 0) return 1;
    put_element(file, miUINT16, codes.data(), bytes);
    return result(file);
}

int matPutCharMatrix(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const char* bytes) {
    if (!usable(file)) return 1;
    const std::uint64_t count = static_cast<std::uint64_t>(rows) * cols;
    std::vector<std::uint16_t> codes(count);
    for (std::uint64_t i = 0; i < count; ++i) codes[i] = static_cast<unsigned char>(bytes[i]);
    const std::uint64_t size = 2 * count;
    if (begin_matrix(file, name, mxCHAR_CLASS, 0, rows, cols, element(size)) != 0) return 1;
    put_element(file, miUINT16, codes.data(), size);
    return result(file);
}

int mat_put_full(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const double* values) {
    if (!usable(file)) return 1;
    const std::uint64_t bytes = 8 * static_cast<std::uint64_t>(rows) * cols;
    if (begin_matrix(file, name, mxDOUBLE_CLASS, 0, rows, cols, element(bytes)) != 0) return 1;
    put_element(file, miDOUBLE, values, bytes);
    return result(file);
}

int mat_put_sparse(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const double* pr,
                   const std::uint32_t* ir, const std::uint32_t* jc) {
    if (!usable(file)) return 1;
    // MATLAB refuses a sparse matrix with room for no entry: an empty one is
    // written with room for one, its row index and value 0.
    static const std::uint32_t no_row = 0;
    static const double no_value = 0;
    const std::uint32_t nnz = jc[cols];
    const std::uint64_t room = std::max<std::uint32_t>(nnz, 1);
    const std::uint64_t ir_bytes = 4 * room, jc_bytes = 4 * (static_cast<std::uint64_t>(cols) + 1),
                        pr_bytes = 8 * room;
    if (begin_matrix(file, name, mxSPARSE_CLASS, room, rows, cols,
                     element(ir_bytes) + element(jc_bytes) + element(pr_bytes)) != 0)
        return 1;
    put_element(file, miUINT32, nnz ? ir : &no_row, ir_bytes);
    put_element(file, miUINT32, jc, jc_bytes);
    put_element(file, miDOUBLE, nnz ? pr : &no_value, pr_bytes);
    return result(file);
}

// matPutMatrix is each host's own: it knows its arrays.

int matClose(MATFile* file) {
    if (!file) return 1;
    int rc = 1;
    try {
        rc = atomic_commit(file->out) ? 0 : fail(file, file->out.error);
    } catch (const std::bad_alloc&) {
        // In the checks before the rename: the file is given up instead.
        std::string why;
        try {
            why = "cannot write " + file->out.target + ": out of memory";
        } catch (const std::bad_alloc&) {}
        matAbandon(file, why.empty() ? nullptr : why.c_str());
        return 1;
    }
    delete file;
    return rc;
}

void matAbandon(MATFile* file, const char* why) {
    if (!file) return;
    // The temporary goes first: nothing may stay, even when the reason
    // cannot be kept for want of memory.
    atomic_discard(file->out);
    try {
        fail(file, why ? std::string(why) : "gave up writing " + file->out.target);
    } catch (const std::bad_alloc&) {}
    delete file;
}

}  // namespace host
