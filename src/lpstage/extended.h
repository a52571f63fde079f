// The extended reading behind the one-call readers (lpstage_read, lpstage.read,
// lpstage --mps): any path, fixed- or free-format MPS, names of up to 255
// characters, and tables that grow with the file. For every file that the
// root call s = lpstage(root) stages, it gives the same store, bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lpstage {

// automatic: read as fixed-format; when a data record has text between its
// fields, read the file again from its first line as free-format.
enum class Format { automatic, fixed, free };

struct ReadOptions {
    Format format = Format::automatic;
    bool names = false;  // keep what way_back() gives
};

// Reads the MPS file at path into the store (lpstage/model.h), finished as
// the root call finishes it (costs in the file's sense negated for a
// maximisation, entries 0-based). False, with the reason printed, when the
// reading stopped.
bool read_file(const char* path, const ReadOptions& options);

// Writes the store of the last successful read_file as a MAT-file at path:
// the eight variables, then, for a names reading, the way back. False, with
// the reason printed, when it could not be written; path then stays as it was.
bool write_mat(const char* path, bool names);

// The way from the equality form back to the file's variables, from the last
// successful read_file with names. Indices are 1-based.
struct WayBack {
    std::vector<std::string> rownames;  // the m rows of A, in order
    std::vector<std::string> colnames;  // the structural columns, in COLUMNS order
    std::string objname;                // the objective row
    double objsense = 1;                // -1 when the costs were negated, else 1
    std::vector<double> colkind;        // per column of A: 0 slack, 1 structural, 2 split, 3 MARKER
    std::vector<double> colorigin;      // per column: its row (slack) or its index in colnames
    std::vector<double> intcols;        // indices in colnames of the integer columns
};
WayBack way_back();

// Frees the tables of the extended reading once its result is taken.
void release_tables();

}  // namespace lpstage
