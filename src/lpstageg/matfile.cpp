// MAT-file services on libmatio: Level 5, uncompressed, a fixed header text,
// so the same model always gives the same bytes.
//
// The file is written under a fresh temporary name in the target's folder and
// renamed over the target only when every variable is written and its size is
// exactly what was written; on any failure the temporary file is removed, so
// an earlier file under the target name stays as it was.

#include "lpstageg/matfile.h"

#include <matio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host {

struct MATFile {
    mat_t* mat = nullptr;
    std::string name;       // the target
    std::string temp;       // what matio writes to
    std::uint64_t size = 0; // bytes the file must have when complete
    bool failed = false;
};

namespace {

constexpr const char* header_text = "MATLAB 5.0 MAT-file, written by lpstage";
constexpr std::uint64_t header_bytes = 128;

std::string last_error;

void quiet_log(int, char*) {}

int fail(MATFile* file, const std::string& why) {
    if (file) file->failed = true;
    if (last_error.empty()) last_error = why;
    return 1;
}

std::string reason(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Size of one Level 5 data element holding `bytes` bytes: an 8-byte tag and
// the data padded to 8 bytes; up to 4 bytes fit the tag itself when `small`.
std::uint64_t element(std::uint64_t bytes, bool small) {
    if (small && bytes <= 4) return 8;
    return 8 + (bytes + 7) / 8 * 8;
}

// Size of a matrix element: tag, array flags, two dimensions, name, data.
std::uint64_t matrix(const char* name, std::uint64_t data_elements) {
    return 8 + 16 + 16 + element(std::strlen(name), true) + data_elements;
}

int put(MATFile* file, matvar_t* var, std::uint64_t bytes) {
    if (!var) return fail(file, "cannot describe a variable for " + file->name);
    int rc = Mat_VarWrite(file->mat, var, MAT_COMPRESSION_NONE);
    Mat_VarFree(var);
    if (rc != 0) return fail(file, "cannot write a variable to " + file->name);
    file->size += bytes;
    return 0;
}

bool usable(MATFile* file) { return file && file->mat && !file->failed; }

// libmatio does not say why a file came out short; one more byte written to
// it meets the same refusal (a full disk, a file size limit) and tells.
std::string why_short(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    int err = 0;
    if (fd < 0) err = errno;
    else if (::write(fd, "", 1) != 1) err = errno;
    if (fd >= 0) ::close(fd);
    return err ? std::strerror(err) : "the file system took only part of it";
}

}  // namespace

const char* matLastError() { return last_error.c_str(); }

MATFile* matOpen(const char* name, const char* mode) {
    last_error.clear();
    if (std::strcmp(mode, "w") != 0) {
        fail(nullptr, std::string("MAT-files are only written, not opened with mode ") + mode);
        return nullptr;
    }
    Mat_LogInitFunc("lpstage", quiet_log);
    auto* file = new MATFile;
    file->name = name;
    std::vector<char> temp(file->name.begin(), file->name.end());
    const char suffix[] = ".XXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        fail(file, reason("cannot create", file->name, errno));
        delete file;
        return nullptr;
    }
    file->temp = temp.data();
    // mkstemp makes the file private; give it the permissions of a new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    file->mat = Mat_CreateVer(file->temp.c_str(), header_text, MAT_FT_MAT5);
    if (!file->mat) {
        fail(file, reason("cannot create", file->name, errno ? errno : EIO));
        std::remove(file->temp.c_str());
        delete file;
        return nullptr;
    }
    file->size = header_bytes;
    return file;
}

int matPutString(MATFile* file, const char* name, const char* text, std::size_t length) {
    if (!usable(file)) return 1;
    // One character per byte, with the byte's value as its code (0 to 255):
    // MATLAB reads these codes as they are, Octave as the same characters.
    std::vector<mat_uint16_t> codes(std::max<std::size_t>(length, 1));
    for (std::size_t i = 0; i < length; ++i) codes[i] = static_cast<unsigned char>(text[i]);
    size_t dims[2] = {1, length};
    matvar_t* var = Mat_VarCreate(name, MAT_C_CHAR, MAT_T_UINT16, 2, dims, codes.data(),
                                  MAT_F_DONT_COPY_DATA);
    return put(file, var, matrix(name, element(2 * length, false)));
}

int mat_put_full(MATFile* file, const char* name, std::size_t rows, std::size_t cols,
                 const double* values) {
    if (!usable(file)) return 1;
    size_t dims[2] = {rows, cols};
    void* data = rows != 0 && cols != 0 ? const_cast<double*>(values) : nullptr;
    matvar_t* var = Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, data,
                                  MAT_F_DONT_COPY_DATA);
    return put(file, var, matrix(name, element(8 * rows * cols, false)));
}

int mat_put_sparse(MATFile* file, const char* name, std::size_t rows, std::size_t cols,
                   const double* pr, const std::uint32_t* ir, const std::uint32_t* jc) {
    if (!usable(file)) return 1;
    // MATLAB refuses a sparse matrix with room for no entry: an empty one is
    // written with room for one, its row index and value 0.
    static const std::uint32_t no_row = 0;
    static const double no_value = 0;
    const std::uint32_t nnz = jc[cols];
    const std::uint32_t room = std::max<std::uint32_t>(nnz, 1);
    mat_sparse_t sparse{};
    sparse.nzmax = room;
    sparse.ir = const_cast<std::uint32_t*>(nnz ? ir : &no_row);
    sparse.nir = room;
    sparse.jc = const_cast<std::uint32_t*>(jc);
    sparse.njc = static_cast<mat_uint32_t>(cols + 1);
    sparse.ndata = room;
    sparse.data = const_cast<double*>(nnz ? pr : &no_value);
    size_t dims[2] = {rows, cols};
    matvar_t* var = Mat_VarCreate(name, MAT_C_SPARSE, MAT_T_DOUBLE, 2, dims, &sparse,
                                  MAT_F_DONT_COPY_DATA);
    return put(file, var,
               matrix(name, element(4ull * room, false) + element(4ull * (cols + 1), false) +
                                element(8ull * room, false)));
}

int matClose(MATFile* file) {
    if (!file) return 1;
    if (file->mat && Mat_Close(file->mat) != 0) fail(file, "cannot complete " + file->name);
    file->mat = nullptr;
    if (!file->failed) {
        // A full disk may surface only as a short file: check what arrived.
        struct stat st {};
        if (::stat(file->temp.c_str(), &st) != 0)
            fail(file, reason("cannot complete", file->name, errno));
        else if (static_cast<std::uint64_t>(st.st_size) != file->size)
            fail(file, "cannot write " + file->name + ": " + why_short(file->temp));
    }
    if (!file->failed && std::rename(file->temp.c_str(), file->name.c_str()) != 0)
        fail(file, reason("cannot replace", file->name, errno));
    int rc = file->failed ? 1 : 0;
    if (rc) std::remove(file->temp.c_str());
    delete file;
    return rc;
}

void matAbandon(MATFile* file) {
    if (!file) return;
    fail(file, "gave up writing " + file->name);
    matClose(file);
}

}  // namespace host
