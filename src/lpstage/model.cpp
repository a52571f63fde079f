#include "lpstage/model.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace lpstage {

LpModel root_store;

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
};
FixedTables fixed;

// An extended reading's tables are anonymous mappings: untouched pages cost
// no memory, as in the fixed tables, and a table that grows is remapped, not
// copied. Each starts with a few pages' room and doubles when full.
constexpr std::int64_t first_room = 1022;  // 1,024 slots

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t mapped_bytes(std::size_t bytes) {
    const std::size_t page = page_size();
    return (bytes + page - 1) / page * page;
}

// From this size on a table asks for huge pages: fewer page faults and TLB
// misses for a large file, while a small one keeps a small footprint.
constexpr std::size_t huge_table_bytes = huge_page_bytes;

// An inaccessible range of `bytes` that starts on a huge page, for a table
// to be mapped or moved to; nullptr where no address space is left for it.
void* reserve_on_huge_page(std::size_t bytes) {
    const std::size_t span = bytes + huge_page_bytes;
    void* reserved = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (begin + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    if (aligned > begin) ::munmap(reserved, aligned - begin);
    if (begin + span > aligned + bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), begin + span - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

// Gives table room for `slots` slots; it held `old_slots` (0: none yet). A
// large table starts on a huge page, and a table that grows large moves to
// one: the kernel then moves its huge pages whole, where a move between
// addresses of different offsets in a huge page splits every one of them
// into small pages, each remapped (and missed in the TLB from then on).
// Where that range cannot be had, the table goes where the kernel puts it.
template <class T>
bool resize(T*& table, std::int64_t slots, std::int64_t old_slots) {
    const std::size_t bytes = mapped_bytes(sizeof(T) * static_cast<std::size_t>(slots));
    const std::size_t old_bytes = mapped_bytes(sizeof(T) * static_cast<std::size_t>(old_slots));
    void* mapped = MAP_FAILED;
    if (void* const at = bytes >= huge_table_bytes ? reserve_on_huge_page(bytes) : nullptr) {
        mapped =
            table ? ::mremap(table, old_bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, at)
                  : ::mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (mapped == MAP_FAILED) ::munmap(at, bytes);
    }
    if (mapped == MAP_FAILED)
        mapped = table ? ::mremap(table, old_bytes, bytes, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    if (bytes >= huge_table_bytes) ::madvise(mapped, bytes, MADV_HUGEPAGE);
    table = static_cast<T*>(mapped);
    return true;
}

template <class T>
void release(T*& table, std::int64_t slots) {
    if (table) ::munmap(table, mapped_bytes(sizeof(T) * static_cast<std::size_t>(slots)));
    table = nullptr;
}

bool resize_rows(LpModel& lp, std::int64_t slots, std::int64_t old) {
    return resize(lp.rowname, slots, old) && resize(lp.rowtype, slots, old) &&
           resize(lp.rowperm, slots, old) && resize(lp.b, slots, old);
}

bool resize_columns(LpModel& lp, std::int64_t slots, std::int64_t old) {
    return resize(lp.colname, slots, old) && resize(lp.colperm, slots, old) &&
           resize(lp.colstart, slots, old) && resize(lp.c, slots, old) && resize(lp.lbounds, slots, old) &&
           resize(lp.ubounds, slots, old) && resize(lp.colmark, slots, old) &&
           resize(lp.colshift, slots, old);
}

bool resize_entries(LpModel& lp, std::int64_t slots, std::int64_t old) {
    return resize(lp.rowind, slots, old) && resize(lp.aval, slots, old);
}

// A resize that fails part way leaves the tables of one kind with different
// rooms; each keeps at least the old room, which is what the store records.
bool resize_kind(LpModel& lp, Table table, std::int64_t slots, std::int64_t old) {
    switch (table) {
    case Table::rows: return resize_rows(lp, slots, old);
    case Table::columns: return resize_columns(lp, slots, old);
    case Table::entries: return resize_entries(lp, slots, old);
    case Table::free: return resize(lp.ifree, slots, old);
    }
    return false;
}

std::int32_t& room_of(LpModel& lp, Table table) {
    switch (table) {
    case Table::rows: return lp.row_room;
    case Table::columns: return lp.col_room;
    case Table::entries: return lp.nz_room;
    case Table::free: break;
    }
    return lp.free_room;
}

void clear_counts(LpModel& lp) {
    lp.m = lp.n = lp.nz = lp.nfree = lp.nslack = lp.nstruct = lp.ncolx = 0;
    lp.negated = false;
    lp.objconstant = 0;
    lp.source = {};
}

}  // namespace

const char* table_words(Table table) {
    switch (table) {
    case Table::rows: return "rows";
    case Table::columns: return "columns";
    case Table::entries: return "matrix entries";
    case Table::free: return "free variables";
    }
    return "";
}

void use_fixed_tables(LpModel& lp) {
    clear_counts(lp);
    lp.growing = false;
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
    lp.colshift = nullptr;
    lp.rowind = fixed.rowind;
    lp.aval = fixed.aval;
    lp.ifree = fixed.ifree;
}

bool use_growing_tables(LpModel& lp) {
    release_tables(lp);
    lp.growing = true;
    for (Table table : {Table::rows, Table::columns, Table::entries, Table::free}) {
        if (!resize_kind(lp, table, first_room + 2, 0)) {
            release_tables(lp);
            return false;
        }
        room_of(lp, table) = first_room;
    }
    return true;
}

void release_tables(LpModel& lp) {
    if (lp.growing) {
        const std::int64_t rows = std::int64_t{lp.row_room} + 2, cols = std::int64_t{lp.col_room} + 2;
        const std::int64_t nz = std::int64_t{lp.nz_room} + 2, free = std::int64_t{lp.free_room} + 2;
        release(lp.rowname, rows), release(lp.rowtype, rows), release(lp.rowperm, rows), release(lp.b, rows);
        release(lp.colname, cols), release(lp.colperm, cols), release(lp.colstart, cols), release(lp.c, cols);
        release(lp.lbounds, cols), release(lp.ubounds, cols), release(lp.colmark, cols);
        release(lp.colshift, cols);
        release(lp.rowind, nz), release(lp.aval, nz), release(lp.ifree, free);
    }
    clear_long_names(lp.long_names);
    clear_counts(lp);
    lp.growing = false;
    lp.row_room = lp.col_room = lp.nz_room = lp.free_room = -2;
}

void keep_variable_tables(LpModel& lp) {
    if (!lp.growing) return;
    const std::int64_t rows = std::int64_t{lp.row_room} + 2, cols = std::int64_t{lp.col_room} + 2;
    release(lp.rowname, rows), release(lp.rowtype, rows), release(lp.rowperm, rows);
    release(lp.colname, cols), release(lp.colperm, cols), release(lp.colmark, cols);
    release(lp.colshift, cols);
    clear_long_names(lp.long_names);
}

LpModel::~LpModel() { release_tables(*this); }

Growth grow_table(LpModel& lp, Table table, std::int64_t slot) {
    std::int32_t& room = room_of(lp, table);
    if (slot <= room) return Growth::fits;
    if (!lp.growing || slot > last_slot) return Growth::too_many;
    std::int64_t wanted = room;
    while (wanted < slot) wanted *= 2;
    if (wanted > last_slot) wanted = last_slot;
    if (!resize_kind(lp, table, wanted + 2, std::int64_t{room} + 2)) return Growth::no_memory;
    room = static_cast<std::int32_t>(wanted);
    return Growth::fits;
}

void use_huge_pages() {
    static bool advised = false;  // the fixed tables are the process's, and so is this
    if (advised) return;
    advised = true;
    // Pages not yet touched come as huge pages where the system offers them
    // on request. Only asked once a file is large, so that a small one keeps
    // a small RSS. A refusal changes nothing but the speed.
    const auto page = static_cast<std::uintptr_t>(page_size());
    const auto begin = (reinterpret_cast<std::uintptr_t>(&fixed) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(&fixed) + sizeof fixed) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace lpstage
