// MAT-file writing (Level 5, uncompressed), shared by every host. Each host's
// matPutMatrix takes its own array apart and hands the pieces to these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace host {

// A real full matrix of rows*cols doubles, column by column.
int mat_put_full(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const double* values);

// A real sparse matrix in compressed-column form: jc has cols+1 entries, the
// last being the number of entries nnz; ir and pr have nnz entries.
int mat_put_sparse(MATFile* file, const char* name, std::size_t rows, std::size_t cols, const double* pr,
                   const std::uint32_t* ir, const std::uint32_t* jc);

}  // namespace host
