#include "lpstage/model.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lpstage/console.h"
#include "lpstage/names.h"

namespace lpstage {

LpModel lp;

namespace {

// The root call's tables: static storage, so untouched pages cost no memory
// and nothing is allocated while reading.
struct FixedTables {
    Name rowname[max_rows + 2];
    std::int32_t rowtype[max_rows + 2];
    std::int32_t rowperm[max_rows + 2];
    double b[max_rows + 2];
    Name colname[max_cols + 2];
    std::int32_t colperm[max_cols + 2];
    std::int32_t colstart[max_cols + 2];
    double c[max_cols + 2];
    double lbounds[max_cols + 2];
    double ubounds[max_cols + 2];
    std::int32_t rowind[max_nz + 2];
    double aval[max_nz + 2];
    double ifree[max_free + 2];
    std::uint8_t colmark[max_cols + 2];
};
FixedTables fixed;

// The extended reading starts on the fixed tables, so that a file within
// their capacities reads exactly as fast as in the root call; a table that
// is full moves to the heap, twice as large, and doubles from then on
// (realloc of a large block remaps its pages instead of copying them).
// Positions are 32-bit; two slots stay beyond the last.
constexpr std::int64_t last_slot = INT32_MAX - 2;

bool in_fixed(const void* table) {
    const auto* at = static_cast<const char*>(table);
    const auto* begin = reinterpret_cast<const char*>(&fixed);
    return at >= begin && at < begin + sizeof fixed;
}

// Hands the pages of a fixed table that has moved back to the system.
void give_back(void* table, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(table) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(table) + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Gives table room for `slots` slots, keeping its first `used` ones.
template <class T>
bool resize(T*& table, std::int64_t slots, std::int64_t used) {
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(slots);
    if (in_fixed(table)) {
        void* moved = std::malloc(bytes);
        if (!moved) return false;
        std::memcpy(moved, table, sizeof(T) * static_cast<std::size_t>(used));
        give_back(table, sizeof(T) * static_cast<std::size_t>(used));
        table = static_cast<T*>(moved);
        return true;
    }
    void* grown = std::realloc(table, bytes);
    if (!grown) return false;
    table = static_cast<T*>(grown);
    return true;
}

template <class T>
void release(T*& table) {
    if (!in_fixed(table)) std::free(table);
    table = nullptr;
}

bool resize_rows(std::int64_t slots, std::int64_t used) {
    return resize(lp.rowname, slots, used) && resize(lp.rowtype, slots, used) &&
           resize(lp.rowperm, slots, used) && resize(lp.b, slots, used);
}

bool resize_columns(std::int64_t slots, std::int64_t used) {
    return resize(lp.colname, slots, used) && resize(lp.colperm, slots, used) &&
           resize(lp.colstart, slots, used) && resize(lp.c, slots, used) && resize(lp.lbounds, slots, used) &&
           resize(lp.ubounds, slots, used) && resize(lp.colmark, slots, used);
}

bool resize_entries(std::int64_t slots, std::int64_t used) {
    return resize(lp.rowind, slots, used) && resize(lp.aval, slots, used);
}

const char* table_words(Table table) {
    switch (table) {
    case Table::rows: return "rows";
    case Table::columns: return "columns";
    case Table::entries: return "matrix entries";
    case Table::free: return "free variables";
    }
    return "";
}

}  // namespace

void use_fixed_tables() {
    release_tables();
    lp.row_room = max_rows;
    lp.col_room = max_cols;
    lp.nz_room = max_nz;
    lp.free_room = max_free;
    lp.rowname = fixed.rowname;
    lp.rowtype = fixed.rowtype;
    lp.rowperm = fixed.rowperm;
    lp.b = fixed.b;
    lp.colname = fixed.colname;
    lp.colperm = fixed.colperm;
    lp.colstart = fixed.colstart;
    lp.c = fixed.c;
    lp.lbounds = fixed.lbounds;
    lp.ubounds = fixed.ubounds;
    lp.colmark = nullptr;
    lp.rowind = fixed.rowind;
    lp.aval = fixed.aval;
    lp.ifree = fixed.ifree;
}

void use_growing_tables() {
    use_fixed_tables();
    lp.colmark = fixed.colmark;
    lp.growing = true;
}

void release_tables() {
    forget_name_hashes(current_indexes());
    release(lp.rowname), release(lp.rowtype), release(lp.rowperm), release(lp.b);
    release(lp.colname), release(lp.colperm), release(lp.colstart), release(lp.c);
    release(lp.lbounds), release(lp.ubounds), release(lp.colmark);
    release(lp.rowind), release(lp.aval), release(lp.ifree);
    lp.growing = false;
    lp.row_room = lp.col_room = lp.nz_room = lp.free_room = -2;
    lp.m = lp.n = lp.nz = lp.nfree = lp.nslack = lp.nstruct = lp.ncolx = 0;
}

bool grow(Table table, std::int64_t slot) {
    if (!lp.growing) return false;
    std::int32_t* room = table == Table::rows      ? &lp.row_room
                         : table == Table::columns ? &lp.col_room
                         : table == Table::entries ? &lp.nz_room
                                                   : &lp.free_room;
    if (slot <= *room) return true;
    if (slot > last_slot) {
        sayf(" rdmps : more than %lld %s: too many for one reading ", static_cast<long long>(last_slot),
             table_words(table));
        return false;
    }
    std::int64_t wanted = *room < 16 ? 16 : *room;
    while (wanted < slot) wanted *= 2;
    if (wanted > last_slot) wanted = last_slot;
    const std::int64_t slots = wanted + 2, used = std::int64_t{*room} + 2;
    // The names may move: a hash must not answer for their old place.
    if (table == Table::rows) forget_name_hashes(current_indexes(), lp.rowname, lp.rowname + *room + 1);
    if (table == Table::columns) forget_name_hashes(current_indexes(), lp.colname, lp.colname + *room + 1);
    bool grown = false;
    switch (table) {
    case Table::rows: grown = resize_rows(slots, used); break;
    case Table::columns: grown = resize_columns(slots, used); break;
    case Table::entries: grown = resize_entries(slots, used); break;
    case Table::free: grown = resize(lp.ifree, slots, used); break;
    }
    if (!grown) {
        sayf(" rdmps : out of memory for %lld %s ", static_cast<long long>(slot), table_words(table));
        return false;
    }
    *room = static_cast<std::int32_t>(wanted);
    return true;
}

void use_huge_pages() {
    static bool advised = false;
    if (advised) return;
    advised = true;
    // Pages not yet touched come as huge pages where the system offers them
    // on request: fewer page faults and TLB misses for a large file. Only
    // asked once a file is large, so that a small one keeps a small RSS. A
    // refusal changes nothing but the speed.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(&fixed) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(&fixed) + sizeof fixed) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace lpstage
