// The extended reading behind the one-call readers (lpstage_read, lpstage.read,
// lpstage --mps): any path, fixed- or free-format MPS, names of up to 255
// characters, and tables that grow with the file. For every file that the
// root call s = lpstage(root) stages, it gives the same store, bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lpstage/console.h"

namespace lpstage {

struct LpModel;

// automatic: read as fixed-format; when a data record has text between its
// fields, read the file again from its first line as free-format.
enum class Format { automatic, fixed, free };

// What BOUNDS does with the types MI, PL, BV, LI, UI and SC. ignore: what
// the root call does, a message for each record (and one after the reading
// that counts them); standard: applies them (see docs/equality-form.md).
enum class Bounds { ignore, standard };

struct ReadOptions {
    Format format = Format::automatic;
    Bounds bounds = Bounds::ignore;
    // The threads that read ROWS, COLUMNS, RHS and BOUNDS, the caller's own
    // included: 1 is the serial reading; 0 leaves it to LPSTAGE_THREADS, else
    // to the cores the process may run on (at most 16) for a file large
    // enough to pay. Every count gives the same answers.
    int threads = 0;
};

// Reads the MPS file at path into lp, a store of the caller's that gets
// tables of its own (release them with release_tables), finished as the root
// call finishes it (costs in the file's sense negated for a maximisation,
// entries 0-based). False, with the reason on the sink's console and lp
// empty, when the reading stopped. Readings into different stores may run at
// once.
bool read_file(const char* path, const ReadOptions& options, LpModel& lp, const Sink& sink);

// The way from the equality form back to the file's variables, from a store
// that read_file filled. Indices are 1-based.
struct WayBack {
    std::vector<std::string> rownames;  // the m rows of A, in order
    std::vector<std::string> colnames;  // the structural columns, in COLUMNS order
    std::string objname;                // the objective row
    double objsense = 1;                // -1 when the costs were negated, else 1
    double objconstant = 0;             // the objective's constant, in the file's sense
    // Per column of A: 0 slack, 1 structural, 2 split, 3 MARKER, 4 a column
    // with no lower bound and the upper bound u, staged as y = u - x.
    std::vector<double> colkind;
    std::vector<double> colorigin;  // per column: its row (slack) or its index in colnames
    std::vector<double> colshift;   // per column: u for colkind 4, else 0
    std::vector<double> intcols;    // indices in colnames of the integer columns
    std::vector<double> sccols;     // indices in colnames of the semi-continuous columns
};
WayBack way_back(const LpModel& lp);

}  // namespace lpstage
