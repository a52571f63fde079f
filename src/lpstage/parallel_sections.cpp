// The parallel reading of ROWS, COLUMNS, RHS and BOUNDS. The reading thread
// hands the whole lines of its current block, cut at line ends into chunks,
// to worker threads; each reads its chunk's fixed-format records and looks
// up their rows in COLUMNS and RHS, their columns in BOUNDS (which only
// reads the indexes). The reading thread takes the records in file order
// through the serial loop's own code (take_row_record, take_column_record,
// take_rhs_record, take_bound_record), so that the store, the sorts, the
// messages and their repeat counts are the serial reading's, bit for bit.
// In ROWS, COLUMNS and RHS a worker also notes its chunk's shape: its rows
// and slack columns; or its runs of one column, its entries, whether their
// rows ascend. Where a round's records need nothing but to be stored (the
// common case: rows of known kinds, columns in row order, no MARKER
// switching the integer marks, room in the tables; right-hand sides of rows
// that ascend through the round), the reading thread places each chunk in
// the store from the shapes and the workers copy them there, with the same
// result.
// A line a worker cannot take alone (a keyword or TAB line, text between the
// fields, a field that is no number) ends its chunk: the records before it
// are taken, the later chunks dropped, and the serial loop reads that line
// next, with its message and its line number. No message is printed off the
// reading thread.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "lpstage/number.h"
#include "lpstage/parts.h"
#include "lpstage/section_records.h"

namespace lpstage {

namespace {

// Below this size a file reads as fast on one thread as on more: the
// threads' start, their buffers and pages cost what they save. With fewer
// than four threads they save less, and a file must be larger to pay.
constexpr off_t large_file_bytes = off_t{16} << 20;
constexpr off_t large_file_bytes_few_threads = off_t{48} << 20;
// A span shorter than this is read serially, unless LPSTAGE_THREADS asks.
constexpr std::size_t least_span = 64 << 10;
constexpr std::size_t record_columns = 61;
constexpr std::size_t padded_columns = 80;

// The lines up to the first of text[0, bytes) whose column 1 holds neither a
// blank nor a comment's "*", that one included: where a section ends soon
// after the span starts, a line whose records the serial loop reads faster
// than the workers would read the next section's; 0 when there is none.
long lines_to_section_end(const char* text, std::size_t bytes) {
    const char* const end = text + bytes;
    long lines = 1;
    for (const char* line = text; line < end; ++lines) {
        if (*line != ' ' && *line != '*' && *line != '\n' && *line != '\r') return lines;
        const void* lf = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        if (!lf) break;
        line = static_cast<const char*>(lf) + 1;
    }
    return 0;
}

bool gaps_blank(const char* text) {
    unsigned any = 0;
    for (int column : {4, 13, 14, 23, 24, 37, 38, 39, 48, 49})
        any |= static_cast<unsigned char>(text[column - 1]) ^ static_cast<unsigned char>(' ');
    return any == 0;
}

// Looks up the rows of the chunk's records, through the rows' hash found
// once for the chunk (no hash is built or dropped while workers read). A
// lookup waits on memory once the hash outgrows the caches: the buckets of
// the records a few ahead are asked for first, so that the waits overlap.
void look_up_rows(const Reading& r, Section section, SectionChunk& chunk) {
    constexpr std::size_t ahead = 8;
    const NameHash* rows = rows_hash(r);
    SectionRecord* records = chunk.records.data();
    const std::size_t count = chunk.records.size();
    for (std::size_t i = 0; i < std::min(ahead, count); ++i) {
        prefetch_row_through(r, rows, records[i].rec.name2);
        prefetch_row_through(r, rows, records[i].rec.name3);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            prefetch_row_through(r, rows, records[i + ahead].rec.name2);
            prefetch_row_through(r, rows, records[i + ahead].rec.name3);
        }
        MpsRecord& rec = records[i].rec;
        if (section == Section::columns) {
            records[i].row2 = entry_row(r, rec.name2, rows);
            records[i].row3 = entry_row(r, rec.name3, rows);
        } else {
            records[i].row2 = rhs_row(r, rec.name2, rows);
            records[i].row3 = rhs_row(r, rec.name3, rows);
        }
    }
}

// Finds the columns of the chunk's BOUNDS records, as find_structural_column
// does, through the structural columns' hash. A column that a split adds
// while the workers read lies past the index, and the hash keeps its slots
// when a growth of the columns has it forgotten: the answers stay the same.
void look_up_columns(const Reading& r, const NameHash& columns, SectionChunk& chunk) {
    constexpr std::size_t ahead = 8;
    const std::int32_t slacks = r.lp->nslack;
    SectionRecord* records = chunk.records.data();
    const std::size_t count = chunk.records.size();
    for (std::size_t i = 0; i < std::min(ahead, count); ++i)
        if (records[i].rec.name2 != blank_name) prefetch_bucket(columns, records[i].rec.name2);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count && records[i + ahead].rec.name2 != blank_name)
            prefetch_bucket(columns, records[i + ahead].rec.name2);
        const Name name = records[i].rec.name2;
        const std::int32_t relative = name == blank_name ? 0 : probe(columns, name);
        records[i].row2 = relative == 0 ? 0 : relative + slacks;
    }
}

// The shape of the chunk's records, as take_column_record would meet them
// from a column of another name: their runs, entries and row order.
void shape_chunk(SectionChunk& chunk) {
    ChunkShape& shape = chunk.shape;
    shape = ChunkShape{};
    if (chunk.records.empty()) return;
    shape.first_name = chunk.records.front().rec.name1;
    Name current = shape.first_name;
    std::int32_t lastrow = 0;
    shape.runs = 1;
    for (const SectionRecord& record : chunk.records) {
        const MpsRecord& rec = record.rec;
        if (rec.name1 != current) {
            current = rec.name1;
            lastrow = 0;
            ++shape.runs;
        }
        shape.marker |= rec.name2 == marker_row;
        for (const auto& [row, value] :
             {std::pair{record.row2, rec.value1}, std::pair{record.row3, rec.value2}}) {
            if (row < 0 && shape.runs == 1) {
                shape.first_cost = true;
                shape.cost = value;
            }
            if (row <= 0) continue;
            if (row <= lastrow) shape.in_row_order = false;
            if (shape.runs == 1 && shape.first_row == 0) shape.first_row = row;
            lastrow = row;
            ++shape.entries;
        }
    }
    shape.last_name = current;
    shape.last_row = lastrow;
}

// The shape of an RHS chunk, one run: whether the rows of its entries
// ascend, the first and the last, and its last entry on the objective row.
void shape_rhs_chunk(SectionChunk& chunk) {
    ChunkShape& shape = chunk.shape;
    shape = ChunkShape{};
    for (const SectionRecord& record : chunk.records) {
        for (const auto& [row, value] :
             {std::pair{record.row2, record.rec.value1}, std::pair{record.row3, record.rec.value2}}) {
            if (row < 0) {
                shape.first_cost = true;
                shape.cost = value;
            }
            if (row <= 0) continue;
            if (row <= shape.last_row) shape.in_row_order = false;
            if (shape.first_row == 0) shape.first_row = row;
            shape.last_row = row;
        }
    }
}

// Copies the RHS chunk's entries on stored rows into the right-hand sides,
// as take_rhs_record sets them; the objective's constant is the reading
// thread's, in file order.
void copy_rhs_chunk(LpModel& lp, const SectionChunk& chunk) {
    for (const SectionRecord& record : chunk.records) {
        if (record.row2 > 0) lp.b[record.row2] = record.rec.value1;
        if (record.row3 > 0) lp.b[record.row3] = record.rec.value2;
    }
}

// The shape of a ROWS chunk: the rows and slack columns it stores, its
// first objective row, and whether take_row_record knows every record's kind.
void shape_rows_chunk(SectionChunk& chunk) {
    ChunkShape& shape = chunk.shape;
    shape = ChunkShape{};
    for (const SectionRecord& record : chunk.records) {
        switch (row_kind(record.rec.code)) {
        case 'N':
            if (!shape.objective) shape.objective_name = record.rec.name1;
            shape.objective = true;
            break;
        case 'G':
        case 'L': ++shape.slacks; [[fallthrough]];
        case 'E': ++shape.rows; break;
        default: shape.kinds_known = false; return;
        }
    }
}

// Copies the ROWS chunk's records into the store at its place, as
// take_row_record stores them: each G, L and E row, and a slack column for
// each G and L row; N rows are never stored.
void copy_rows_chunk(LpModel& lp, const SectionChunk& chunk) {
    std::int32_t m = chunk.place.m, n = chunk.place.n, nz = chunk.place.nz;
    for (const SectionRecord& record : chunk.records) {
        const Name name = record.rec.name1;
        const char kind = row_kind(record.rec.code);
        if (kind == 'N') continue;
        ++m;
        lp.rowname[m] = name;
        lp.rowtype[m] = kind == 'G' ? row_G : kind == 'L' ? row_L : row_E;
        if (kind != 'E') put_slack(lp, ++n, ++nz, m, name, kind == 'G' ? -1 : +1);
    }
}

// Copies the chunk's records into the store at its place, as
// take_column_record stores them: every run but a continued first one
// starts a column; the cost of a continued column is left to the reading
// thread, since the worker that started the column may still write it.
void copy_chunk(LpModel& lp, const SectionChunk& chunk) {
    std::int32_t nz = chunk.place.nz, n = chunk.place.n;
    bool continued = chunk.place.continues;
    Name current = chunk.shape.first_name;
    const std::uint8_t mark = chunk.place.integer ? col_integer : col_plain;
    for (std::size_t i = 0; i < chunk.records.size(); ++i) {
        const SectionRecord& record = chunk.records[i];
        const MpsRecord& rec = record.rec;
        if (i == 0 ? !continued : rec.name1 != current) {
            continued = false;
            current = rec.name1;
            ++n;
            lp.colname[n] = rec.name1;
            lp.colstart[n] = nz + 1;
            lp.c[n] = 0;
            lp.lbounds[n] = 0;
            lp.ubounds[n] = BIG;
            if (lp.colmark) lp.colmark[n] = mark;
        }
        for (const auto& [row, value] :
             {std::pair{record.row2, rec.value1}, std::pair{record.row3, rec.value2}}) {
            if (row < 0) {
                if (!continued) lp.c[n] = value;
            } else if (row > 0) {
                ++nz;
                lp.rowind[nz] = row;
                lp.aval[nz] = value;
            }
        }
    }
}

// Reads the chunk's lines as fetch_line and the fixed record reader read
// them: a line without its LF (and a CR before it), shorter than a record
// padded with blanks, comment lines skipped.
void read_chunk(const Reading& r, Section section, const NameHash* columns, SectionChunk& chunk) {
    chunk.spill.clear();
    std::size_t count = 0;  // the records in chunk.room, until they spill into chunk.spill
    chunk.lines = 0;
    chunk.stop = nullptr;
    char padded[padded_columns];
    for (const char* start = chunk.begin; start < chunk.end;) {
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', chunk.end - start));
        std::size_t length = static_cast<std::size_t>(lf - start);
        if (length > 0 && length <= padded_columns + 1 && start[length - 1] == '\r') --length;
        const char* text = start;
        if (length < record_columns) {
            std::memcpy(padded, start, length);
            std::memset(padded + length, ' ', padded_columns - length);
            text = padded;
        }
        if (text[0] != '*') {
            SectionRecord record;
            MpsRecord& rec = record.rec;
            if (text[0] != ' ' || !gaps_blank(text) || read_number(text + 24, rec.value1) != NumberRead::ok ||
                read_number(text + 49, rec.value2) != NumberRead::ok) {
                chunk.stop = start;
                break;
            }
            std::memcpy(rec.code, text, 3);
            rec.name1 = name_of(text + 4);
            rec.name2 = name_of(text + 14);
            rec.name3 = name_of(text + 39);
            record.line = chunk.lines + 1;
            if (chunk.spill.empty() && count < chunk.room_size) {
                chunk.room[count++] = record;
            } else {
                try {
                    if (chunk.spill.empty()) chunk.spill.assign(chunk.room, chunk.room + count);
                    chunk.spill.push_back(record);
                } catch (const std::bad_alloc&) {
                    chunk.stop = start;  // the serial reading takes it from here
                    break;
                }
            }
        }
        ++chunk.lines;
        start = lf + 1;
    }
    chunk.records = chunk.spill.empty() ? std::span<SectionRecord>(chunk.room, count)
                                        : std::span<SectionRecord>(chunk.spill);
    // No row is looked up in ROWS: their index is still to come.
    if (section == Section::rows) shape_rows_chunk(chunk);
    if (section == Section::bounds && columns) look_up_columns(r, *columns, chunk);
    if (section == Section::rows || section == Section::bounds) return;
    look_up_rows(r, section, chunk);
    if (section == Section::columns) shape_chunk(chunk);
    else shape_rhs_chunk(chunk);
}

// At most this many records in a span of this many bytes, and so entries
// and columns in most files: a record line has at least 25 bytes (two
// entries at least 50).
std::int64_t records_in(std::size_t bytes) { return static_cast<std::int64_t>(bytes / 25 + 2); }

// What the records of a round read add to the store, up to its first stop,
// as its chunks counted them.
struct RoundCounts {
    std::int64_t entries = 0;  // COLUMNS: entries in stored rows
    std::int64_t runs = 0;     // COLUMNS: runs of one column, each a column at most
    std::int64_t rows = 0;     // ROWS: rows stored (every record where a kind is unknown)
    std::int64_t slacks = 0;   // ROWS: slack columns, of one entry each (as rows)
    bool stops = false;        // a line stops it (the section's end, most often)
};

RoundCounts count_round(const SectionRound& round) {
    RoundCounts counts;
    for (int k = 0; k < round.count && !counts.stops; ++k) {
        const SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        const auto records = static_cast<std::int64_t>(chunk.records.size());
        counts.entries += chunk.shape.entries;
        counts.runs += chunk.shape.runs;
        counts.rows += chunk.shape.kinds_known ? chunk.shape.rows : records;
        counts.slacks += chunk.shape.kinds_known ? chunk.shape.slacks : records;
        counts.stops = chunk.stop != nullptr;
    }
    return counts;
}

// About as many rows as `bytes` of ROWS hold: a line of a row of 8
// characters has 13 bytes.
std::int64_t rows_in(std::size_t bytes) { return static_cast<std::int64_t>(bytes / 13 + 2); }

// Adds table[first..last], clamped to slot room + 1, to the task's pages;
// past slot `known`, the last the task surely fills, only up to the next
// huge page's boundary: a guess never brings in a huge page the reading may
// not reach, which a serial reading would not take.
template <class T>
void add_region(SectionThreads& t, T* table, std::int64_t first, std::int64_t known, std::int64_t last,
                std::int64_t room) {
    last = std::min(last, room + 1);
    if (!table || first > last || t.region_count == SectionThreads::most_regions) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(table + first);
    auto end = reinterpret_cast<std::uintptr_t>(table + last + 1);
    if (last > known) {
        const auto known_end = reinterpret_cast<std::uintptr_t>(table + std::max(known + 1, first));
        constexpr std::uintptr_t huge = huge_page_bytes;
        end = std::min(end, (known_end + huge - 1) / huge * huge);
    }
    if (end > begin) t.regions[t.region_count++] = {reinterpret_cast<char*>(begin), end - begin};
}

// The store's rows, columns and entries at a moment: where the pages a task
// faults in start.
struct StoreEnd {
    std::int64_t m, n, nz;
};

StoreEnd store_end(const LpModel& lp) { return {lp.m, lp.n, lp.nz}; }

// Adds the `entries` entries and `columns` columns after those `from` counts
// to the task's pages: every table a column and its entries fill (the
// integer marks apart), and the columns' index, which their hashes number
// once COLUMNS is read; of them, the task surely fills `known_entries` and
// `known_columns`.
void add_column_regions(SectionThreads& t, const LpModel& lp, const StoreEnd& from, std::int64_t entries,
                        std::int64_t columns, std::int64_t known_entries, std::int64_t known_columns) {
    const std::int64_t nz = from.nz + 1, n = from.n + 1;
    const std::int64_t last_entry = nz + known_entries - 1, last_column = n + known_columns - 1;
    add_region(t, lp.rowind, nz, last_entry, nz + entries, lp.nz_room);
    add_region(t, lp.aval, nz, last_entry, nz + entries, lp.nz_room);
    add_region(t, lp.colname, n, last_column, n + columns, lp.col_room);
    add_region(t, lp.colstart, n, last_column, n + columns, lp.col_room);
    add_region(t, lp.c, n, last_column, n + columns, lp.col_room);
    add_region(t, lp.lbounds, n, last_column, n + columns, lp.col_room);
    add_region(t, lp.ubounds, n, last_column, n + columns, lp.col_room);
    add_region(t, lp.colperm, n, last_column, n + columns, lp.col_room);
}

// The columns `entries` more entries of COLUMNS may start, as the section's
// columns and entries so far suggest, with room to spare: a record may start
// a column, but columns of many entries are the rule, and the pages faulted
// in past the section's end are memory the reading never uses.
std::int64_t columns_ahead(const SectionThreads& t, const LpModel& lp, std::int64_t entries) {
    const std::int64_t columns_so_far = lp.n - t.first_column, entries_so_far = lp.nz - t.first_entry;
    if (entries_so_far < 4096) return entries;
    return std::min(entries, 3 * entries * columns_so_far / (2 * entries_so_far) + 256);
}

// Sets the task's pages to fault in, for the round `before` the reading
// thread takes or has placed (if any) and the round of `now_bytes` of text
// the task reads: the rows, columns and entries of `before`, from the
// store's counts `from` before it (where it is placed, its copies wait for
// these pages), and of the round after it only where that one goes on with
// the section, since a round's text may run far past the section's end.
// Taken before the task starts, so the workers never read the store while
// the reading thread fills it.
void plan_populate(SectionThreads& t, const LpModel& lp, const SectionRound* before, const StoreEnd& from,
                   bool placed, std::size_t now_bytes) {
    t.region_count = 0;
    // RHS stores nothing new, and BOUNDS only the few columns a free one adds.
    if (t.section == Section::rhs || t.section == Section::bounds) return;
    // ROWS' text may run far past the section's end: only the rows of a
    // round read are faulted in.
    RoundCounts counts;
    counts.stops = t.section == Section::rows;
    if (before) counts = count_round(*before);
    if (t.section == Section::rows) {
        const std::int64_t rows = placed ? lp.m - from.m : counts.rows;
        const std::int64_t slacks = placed ? lp.n - from.n : counts.slacks;
        const std::int64_t guess = counts.stops || now_bytes == 0 ? 0 : rows_in(now_bytes);
        if (rows + guess == 0) return;
        const std::int64_t m = from.m + 1;
        add_region(t, lp.rowname, m, m + rows - 1, m + rows + guess, lp.row_room);
        add_region(t, lp.rowtype, m, m + rows - 1, m + rows + guess, lp.row_room);
        // Two tables written later at every row, the right-hand sides
        // (emptied as RHS starts, on the reading thread alone) and the
        // rows' index (numbered for their hash): their pages come here too.
        add_region(t, lp.b, m, m + rows - 1, m + rows + guess, lp.row_room);
        add_region(t, lp.rowperm, m, m + rows - 1, m + rows + guess, lp.row_room);
        add_column_regions(t, lp, from, slacks + guess, slacks + guess, slacks, slacks);
        return;
    }
    // The round after `before` at before's entries a byte, a quarter to spare.
    std::int64_t next = 0;
    if (!counts.stops && now_bytes > 0) {
        next = records_in(now_bytes);
        if (before && before->lines_end > 0) {
            const double rate = static_cast<double>(counts.entries) / static_cast<double>(before->lines_end);
            const double guess = 1.25 * rate * static_cast<double>(now_bytes);
            next = std::min(next, static_cast<std::int64_t>(guess) + 256);
        }
    }
    const std::int64_t known = placed ? lp.nz - from.nz : counts.entries;
    const std::int64_t known_columns = placed ? lp.n - from.n : counts.runs;
    const std::int64_t more = known + next;
    if (more == 0) return;
    const std::int64_t columns = known_columns + columns_ahead(t, lp, next);
    add_column_regions(t, lp, from, more, columns, known, known_columns);
    const std::int64_t n = from.n + 1;
    add_region(t, lp.colmark, n, n + known_columns - 1, n + columns, lp.col_room);
}

// Reads one piece of the next round's text from the file, to its end.
void read_piece(int fd, SectionPiece& piece) {
    piece.got = 0;
    while (piece.got < piece.wanted) {
        const ssize_t got = ::pread(fd, piece.to + piece.got, piece.wanted - piece.got,
                                    static_cast<off_t>(piece.at + static_cast<std::int64_t>(piece.got)));
        if (got > 0) piece.got += static_cast<std::size_t>(got);
        else if (got < 0 && errno == EINTR) continue;
        else return;  // the file's end, or a fault the serial reading meets again
    }
}

// A job faults in a region's part in one huge page: two jobs that brought
// in one huge page at once would each have the kernel zero one.
std::uintptr_t huge_page_of(const char* at) { return reinterpret_cast<std::uintptr_t>(at) / huge_page_bytes; }

int region_jobs(const PageRegion& region) {
    return static_cast<int>(huge_page_of(region.begin + region.bytes - 1) - huge_page_of(region.begin) + 1);
}

int populate_jobs(const SectionThreads& t) {
    int jobs = 0;
    for (int i = 0; i < t.region_count; ++i) jobs += region_jobs(t.regions[i]);
    return jobs;
}

// Faults in job k of the task's pages.
void populate_job(SectionThreads& t, int k) {
    for (int i = 0; i < t.region_count; ++i) {
        const PageRegion& region = t.regions[i];
        if (k >= region_jobs(region)) {
            k -= region_jobs(region);
            continue;
        }
        const auto begin = reinterpret_cast<std::uintptr_t>(region.begin), end = begin + region.bytes;
        const std::uintptr_t page = (huge_page_of(region.begin) + static_cast<unsigned>(k)) * huge_page_bytes;
        const std::uintptr_t first = std::max(begin, page), last = std::min(end, page + huge_page_bytes);
        fault_in(region.begin + (first - begin), last - first);
        if (t.pages_done.fetch_add(1, std::memory_order_release) + 1 == t.page_jobs)
            t.pages_done.notify_all();
        return;
    }
}

// One step of a spinning wait: the core's pause, which spares the memory
// and a sibling thread the spinning's load.
void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until the task's pages are faulted in: a copy that first touched a
// huge page a page job is bringing in would have the kernel zero one more.
// Every page job is claimed before any copy, by a thread that is doing it,
// so the wait ends; it sleeps, since fresh pages can come slowly (a
// virtual machine's host may have to find them first), and the waiting
// copies then would spin on every core.
void wait_for_pages(const SectionThreads& t) {
    for (int done; (done = t.pages_done.load(std::memory_order_acquire)) < t.page_jobs;)
        t.pages_done.wait(done, std::memory_order_acquire);
}

// Does job k of the current task: the parts of other work first, the pieces
// of text to read, then the parts of the pages to fault in, the chunks to
// read, and the chunks to copy into the store, last, as they wait for the
// pages. The jobs and their numbers are set before the task starts and do
// not change until all are done.
void do_job(SectionThreads& t, int k) {
    if (k < t.part_count) {
        t.part(t.part_context, static_cast<unsigned>(k));
    } else if ((k -= t.part_count) < t.piece_count) {
        read_piece(t.fd, t.pieces[k]);
    } else if ((k -= t.piece_count) < t.page_jobs) {
        populate_job(t, k);
    } else if ((k -= t.page_jobs) < t.chunk_count) {
        read_chunk(*t.reading, t.section, t.columns, t.chunks[k]);
    } else {
        wait_for_pages(t);
        const SectionChunk& chunk = t.placing->chunks[static_cast<std::size_t>(k - t.chunk_count)];
        switch (t.section) {
        case Section::rows: copy_rows_chunk(*t.reading->lp, chunk); break;
        case Section::rhs: copy_rhs_chunk(*t.reading->lp, chunk); break;
        default: copy_chunk(*t.reading->lp, chunk); break;
        }
    }
}

// Claims and does the jobs of the current task until none is left.
void do_jobs(SectionThreads& t) {
    for (;;) {
        const std::uint64_t claim = t.claims.fetch_add(1, std::memory_order_acquire);
        const auto count = static_cast<int>(claim >> 32);
        const auto k = static_cast<int>(claim & 0xffff'ffff);
        if (k >= count) return;
        do_job(t, k);
        if (t.jobs_done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            // Under the lock, so that the reading thread, which checks the
            // count under it before it sleeps, cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(t.guard);
            t.done.notify_one();
        }
    }
}

// Waits up to about 100 microseconds, without sleeping, for `ready()`: the
// gap between two rounds is mostly shorter, and waking a thread that sleeps
// costs the one that wakes it as much again, on every round. Not where the
// threads outnumber the cores: there a waiting thread takes a core from one
// that works.
template <class Ready>
void wait_briefly(const SectionThreads& t, Ready ready) {
    if (!t.spin) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (unsigned k = 1; !ready(); ++k) {
        pause_briefly();
        if (k % 64 == 0 && std::chrono::steady_clock::now() > until) return;
    }
}

// Wakes workers that sleep for a task: the poster wakes one, and each worker
// that starts on a task wakes two more. One thread that woke every sleeper
// would wake them one after the other, each wake costing it several
// microseconds (more on a virtual machine), while the first woken waits for
// no one; a wake where none sleeps costs next to nothing.
void wake_sleepers(SectionThreads& t, int count) {
    for (int k = 0; k < count; ++k) t.start.notify_one();
}

void work(SectionThreads& t) {
    std::uint64_t seen = 0;
    for (;;) {
        wait_briefly(t, [&] { return t.posted.load(std::memory_order_acquire) != seen; });
        {
            std::unique_lock<std::mutex> lock(t.guard);
            t.start.wait(lock, [&] { return t.stopping || t.task != seen; });
            if (t.stopping) return;
            seen = t.task;
        }
        wake_sleepers(t, 2);
        do_jobs(t);
    }
}

// The chunks of a round for each thread: a round ends when its slowest
// chunk is read, and with four a thread the last chunks taken are short.
// On the ten-times file COLUMNS took 3 to 7 ms less with four than with
// two, in three of four sets of alternating runs.
constexpr int chunks_per_thread = 4;

// Starts the workers, once; false when none could be started.
bool start_workers(SectionThreads& t) {
    if (!t.workers.empty()) return true;
    t.spin = t.wanted <= allowed_cores();  // set before any worker reads it
    try {
        for (SectionRound& round : t.rounds)
            round.chunks.resize(static_cast<std::size_t>(chunks_per_thread * t.wanted));
        t.workers.reserve(static_cast<std::size_t>(t.wanted - 1));
        for (int i = 1; i < t.wanted; ++i) t.workers.emplace_back([&t] { work(t); });
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {}
    if (t.workers.empty()) t.wanted = 1;  // the serial reading, then
    return !t.workers.empty();
}

// The records `bytes` of a chunk's lines hold at the fewest bytes a line of
// the section takes in most files: a ROWS line holds a row's kind and name,
// a BOUNDS line a bound's kind and column; a COLUMNS or RHS line a value,
// from column 25 on. A chunk of shorter lines spills its records into a
// table of its own.
std::size_t likely_records(std::size_t bytes, Section section) {
    const std::size_t least_bytes = section == Section::rows ? 6 : section == Section::bounds ? 16 : 25;
    return bytes / least_bytes + 1;
}

// Unmaps the round's record table.
void release_record_table(SectionRound& round) {
    if (round.record_table) ::munmap(round.record_table, round.record_table_bytes);
    round.record_table = nullptr;
    round.record_step = 0;
    round.record_table_bytes = 0;
}

// Gives each chunk of the round its part of the round's record table, room
// for its likely records. The parts lie at fixed steps, as wide as the
// widest a round has needed, so that the records of every round fill the
// same pages; but no wider than twice an even share of the round's text
// needs, so that one chunk of a long comment line does not make every part
// as wide (the chunk's records spill). Where the table cannot grow, the
// chunks' records spill.
void give_record_room(SectionRound& round, Section section) {
    if (round.count == 0) return;
    std::size_t widest = 0;
    for (int k = 0; k < round.count; ++k) {
        const SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        widest = std::max(widest, likely_records(static_cast<std::size_t>(chunk.end - chunk.begin), section));
    }
    const std::size_t even_share = round.lines_end / static_cast<std::size_t>(round.count);
    widest = std::min(widest, 2 * likely_records(even_share, section));
    const std::size_t parts = round.chunks.size();
    if (widest > round.record_step) {
        release_record_table(round);
        const std::size_t step = widest + widest / 8;  // rounds differ a little
        const std::size_t bytes = step * parts * sizeof(SectionRecord);
        void* table = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (table != MAP_FAILED) {
            round.record_table = static_cast<SectionRecord*>(table);
            round.record_step = step;
            round.record_table_bytes = bytes;
        }
    }
    for (std::size_t k = 0; k < parts; ++k) {
        SectionChunk& chunk = round.chunks[k];
        chunk.room = round.record_table ? round.record_table + k * round.record_step : nullptr;
        chunk.room_size = round.record_table ? round.record_step : 0;
    }
}

// Cuts text[0, bytes), whole lines, into the round's chunks at line ends,
// each with its room for records.
void cut_chunks(SectionRound& round, Section section, const char* text, std::size_t bytes) {
    const int count = static_cast<int>(round.chunks.size());
    const char* const end = text + bytes;
    const char* at = text;
    for (int k = 0; k < count; ++k) {
        SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        chunk.begin = at;
        const char* target = text + bytes * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(count);
        if (k == count - 1 || target <= at) {
            at = k == count - 1 ? end : at;
        } else {
            const char* lf = static_cast<const char*>(std::memchr(target - 1, '\n', end - (target - 1)));
            at = lf + 1;  // end - 1 is an LF
        }
        chunk.end = at;
    }
    round.count = bytes > 0 ? count : 0;
    round.text = text;
    round.lines_end = bytes;
    give_record_room(round, section);
}

// Starts a task on the workers: the pieces, the pages, the chunks of `round`
// to read (if any), then the chunks of `placing` to copy into the store (if
// any).
// Posts the task whose work is set, with t.guard held: its jobs are all of
// every kind do_jobs takes.
void post_task(SectionThreads& t) {
    t.job_count =
        t.part_count + t.piece_count + t.page_jobs + (t.placing ? t.placing->placed : 0) + t.chunk_count;
    t.jobs_done.store(0, std::memory_order_relaxed);  // every job of the last task is counted
    t.pages_done.store(0, std::memory_order_relaxed);
    t.claims.store(std::uint64_t{static_cast<unsigned>(t.job_count)} << 32, std::memory_order_release);
    ++t.task;
    t.posted.store(t.task, std::memory_order_release);
}

void start_task(SectionThreads& t, const Reading& r, SectionRound* round, int pieces, SectionRound* placing) {
    {
        std::lock_guard<std::mutex> lock(t.guard);
        t.reading = &r;
        t.fd = r.lines.input->fd;
        t.part_count = 0;
        t.piece_count = pieces;
        t.chunks = round ? round->chunks.data() : nullptr;
        t.chunk_count = round ? round->count : 0;
        t.placing = placing;
        // Found before the task, while only the reading thread reads the
        // column tables; the reading thread goes on taking records while
        // the workers read, and a split may move those tables.
        const LpModel& lp = *r.lp;
        t.columns = t.section == Section::bounds ? whole_index_hash(r.indexes, lp.colname + lp.nslack,
                                                                    lp.colperm + lp.nslack, lp.n - lp.nslack)
                                                 : nullptr;
        if (round) round->columns_found = t.columns != nullptr;
        t.page_jobs = populate_jobs(t);
        post_task(t);
    }
    wake_sleepers(t, 1);
}

// Does the task's jobs left on the reading thread too; returns when all are
// done.
void finish_task(SectionThreads& t) {
    do_jobs(t);
    wait_briefly(t, [&] { return t.jobs_done.load(std::memory_order_acquire) == t.job_count; });
    std::unique_lock<std::mutex> lock(t.guard);
    t.done.wait(lock, [&] { return t.jobs_done == t.job_count; });
}

// How the records of a round were taken: all, or up to a line left to the
// serial reading (`stop`), or up to a record whose outcome ends the section.
enum class Taken { all, stop_line, outcome };

Taken take_round(Reading& r, Section section, const SectionRound& round, Outcome& outcome,
                 const char*& stop) {
    Lines& in = r.lines;
    long base = in.number;
    outcome = Outcome::finished;  // also when the round holds no record to take
    for (int k = 0; k < round.count; ++k) {
        const SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        const std::size_t count = chunk.records.size();
        for (std::size_t i = 0; i < count; ++i) {
            const SectionRecord& record = chunk.records[i];
            // The columns BOUNDS looks up here, a few records ahead: a
            // search of a large hash waits on memory.
            if (section == Section::bounds && !round.columns_found && i + 8 < count)
                prefetch_structural_column(r, chunk.records[i + 8].rec.name2);
            r.rec = record.rec;
            in.number = base + record.line;
            switch (section) {
            case Section::rows: outcome = take_row_record(r); break;
            case Section::columns: outcome = take_column_record(r, record.row2, record.row3); break;
            case Section::bounds:
                outcome = take_bound_record(
                    r, round.columns_found ? record.row2 : find_structural_column(r, record.rec.name2));
                break;
            default: outcome = take_rhs_record(r, record.row2, record.row3); break;
            }
            if (outcome != Outcome::finished) return Taken::outcome;
        }
        in.number = base + chunk.lines;
        if (chunk.stop) {
            stop = chunk.stop;
            return Taken::stop_line;
        }
        base = in.number;
    }
    return Taken::all;
}

// The chunks of the round whose records are taken: up to the first that
// stops, that one included (up to its stop).
int chunks_taken(const SectionRound& round) {
    int count = 0;
    while (count < round.count && !round.chunks[static_cast<std::size_t>(count)].stop) ++count;
    return count < round.count ? count + 1 : count;
}

// Sets the line count, the last record and the stop as take_round leaves
// them after the first `count` chunks, and marks those for the copies.
void end_placing(Reading& r, SectionRound& round, int count, Taken& taken, const char*& stop) {
    Lines& in = r.lines;
    for (int k = 0; k < count; ++k) {
        const SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        in.number += chunk.lines;
        if (!chunk.records.empty()) r.rec = chunk.records.back().rec;
        if (chunk.stop) stop = chunk.stop;
    }
    round.placed = count;
    taken = stop ? Taken::stop_line : Taken::all;
}

// Places the records of a ROWS round in the store, as take_round would take
// them, where copying them is all that taking them does: every record of a
// known kind, and room for its rows, slack columns and entries without a
// message. Room is asked for one row more than are stored, since an N
// record counts against the limit while it is read. The round's first N
// row becomes the objective if none is chosen yet.
bool place_rows_round(Reading& r, SectionRound& round, Taken& taken, const char*& stop) {
    LpModel& lp = *r.lp;
    const int count = chunks_taken(round);
    std::int64_t m = lp.m, n = lp.n, nz = lp.nz;
    for (int k = 0; k < count; ++k) {
        SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        const ChunkShape& shape = chunk.shape;
        if (!shape.kinds_known) return false;
        chunk.place = {static_cast<std::int32_t>(nz), static_cast<std::int32_t>(n), false, false,
                       static_cast<std::int32_t>(m)};
        m += shape.rows;
        n += shape.slacks;
        nz += shape.slacks;
    }
    if (m + 1 > last_slot || n > last_slot || nz > last_slot) return false;
    if (m + 1 > lp.row_room && !room_without_message(r, Table::rows, m + 1)) return false;
    if (nz > lp.nz_room && !room_without_message(r, Table::entries, nz)) return false;
    if (n > lp.col_room && !room_without_message(r, Table::columns, n)) return false;
    for (int k = 0; k < count && !r.objfound; ++k) {
        const ChunkShape& shape = round.chunks[static_cast<std::size_t>(k)].shape;
        if (!shape.objective) continue;
        lp.objname = shape.objective_name;
        r.objfound = true;
    }
    lp.m = static_cast<std::int32_t>(m);
    lp.n = static_cast<std::int32_t>(n);
    lp.nz = static_cast<std::int32_t>(nz);
    end_placing(r, round, count, taken, stop);
    return true;
}

// Places the entries of an RHS round, as take_round would take them, where
// the order in which they are set changes nothing: no stored row is set
// twice in the round, its rows ascending from chunk to chunk. The
// objective's constant is set by finish_placing, in file order.
bool place_rhs_round(Reading& r, SectionRound& round, Taken& taken, const char*& stop) {
    const int count = chunks_taken(round);
    std::int32_t last_row = 0;
    for (int k = 0; k < count; ++k) {
        const ChunkShape& shape = round.chunks[static_cast<std::size_t>(k)].shape;
        if (!shape.in_row_order) return false;
        if (shape.first_row == 0) continue;
        if (shape.first_row <= last_row) return false;
        last_row = shape.last_row;
    }
    end_placing(r, round, count, taken, stop);
    return true;
}

// Places the records of the round in the store, as take_round would take
// them, where copying them is all that taking them does: in COLUMNS no run
// out of row order (no sort, no message), no MARKER record where the
// integer marks are kept, room in the tables without a message; in ROWS and
// RHS as place_rows_round and place_rhs_round say. Then the round's counts
// and the reading's section state are set as after take_round, and its
// first `placed` chunks are left for a task to copy (copy_chunk,
// copy_rows_chunk, copy_rhs_chunk) and for finish_placing. False, with
// nothing changed, where the round must be taken by take_round (the tables
// may have grown), and in BOUNDS.
bool place_round(Reading& r, Section section, SectionRound& round, Taken& taken,
                 const char*& stop) {
    LpModel& lp = *r.lp;
    if (section == Section::rows) return place_rows_round(r, round, taken, stop);
    if (section == Section::rhs) return place_rhs_round(r, round, taken, stop);
    if (section != Section::columns || r.unsorted) return false;
    const int count = chunks_taken(round);
    std::int64_t nz = lp.nz, n = lp.n;
    bool now_started = r.column_started;
    Name curcol = r.curcol;
    std::int32_t lastrow = r.lastrow;
    for (int k = 0; k < count; ++k) {
        SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        const ChunkShape& shape = chunk.shape;
        if (shape.runs == 0) continue;
        if (!shape.in_row_order || (shape.marker && lp.colmark)) return false;
        const bool continues = now_started && shape.first_name == curcol;
        if (continues && shape.first_row != 0 && shape.first_row <= lastrow) return false;
        chunk.place = {static_cast<std::int32_t>(nz), static_cast<std::int32_t>(n), continues, r.integer};
        nz += shape.entries;
        n += shape.runs - (continues ? 1 : 0);
        if (!(continues && shape.runs == 1 && shape.last_row == 0)) lastrow = shape.last_row;
        curcol = shape.last_name;
        now_started = true;
    }
    if (nz > last_slot || n > last_slot) return false;
    if (nz > lp.nz_room && !room_without_message(r, Table::entries, nz)) return false;
    if (n > lp.col_room && !room_without_message(r, Table::columns, n)) return false;
    if (!lp.growing && lp.nz < large_file_entries && nz >= large_file_entries) use_huge_pages();

    lp.nz = static_cast<std::int32_t>(nz);
    lp.n = static_cast<std::int32_t>(n);
    r.curcol = curcol;
    r.lastrow = lastrow;
    r.column_started = now_started;
    end_placing(r, round, count, taken, stop);
    return true;
}

// Once the placed chunks are copied: the costs of the columns a chunk
// continued (in RHS the objective's constant), in file order, the last one
// given winning as it does when taken.
void finish_placing(LpModel& lp, Section section, SectionRound& round) {
    for (int k = 0; k < round.placed; ++k) {
        const SectionChunk& chunk = round.chunks[static_cast<std::size_t>(k)];
        if (!chunk.shape.first_cost) continue;
        if (section == Section::rhs) lp.objconstant = -chunk.shape.cost;
        else if (chunk.place.continues) lp.c[chunk.place.n] = chunk.shape.cost;
    }
    round.placed = 0;
}

// A task of nothing but the copies of a round placed after the store's
// counts `from`, and their pages, then its finish.
void copy_placed(SectionThreads& t, const Reading& r, SectionRound& round, const StoreEnd& from) {
    plan_populate(t, *r.lp, &round, from, true, 0);
    start_task(t, r, nullptr, 0, &round);
    finish_task(t);
    finish_placing(*r.lp, t.section, round);
}

// The most text a round of a plain file reads. Two rounds' text and records
// are what the threads add to the serial reading's memory, so rounds grow
// with the file: 256 KiB below 32 MB, 512 KiB below 256 MB, and 2 MiB from
// there on, where fewer hand-overs between the threads save more than the
// memory costs (at 600 MB, 2 MiB rounds take a tenth less time than 1 MiB
// rounds, and no more than 4 MiB ones; from 32 to 256 MB, 512 KiB rounds
// are as fast as 1 MiB ones, and 256 KiB rounds a few hundredths slower).
// Two rounds then add about a tenth of the store's memory or less. The
// first round reads the rest of the current block where it lies, up to a
// round.
std::size_t round_bytes_for(off_t file_bytes) {
    if (file_bytes >= off_t{256} << 20) return std::size_t{2} << 20;
    if (file_bytes >= off_t{32} << 20) return std::size_t{512} << 10;
    return std::size_t{256} << 10;
}
// The read after the first round's: a round that ends at a line left to
// the serial reading wastes little of what the next one read. Each read
// after it is twice as long, up to a round.
constexpr std::size_t first_read = std::size_t{256} << 10;
constexpr std::size_t piece_size = std::size_t{1} << 20;

// Whether a plain file's sections can be read in rounds: a regular file,
// and room for the two rounds' text. That room is the input's spare block
// where the rounds fit in it, since a plain file's reading never uses it.
bool plain_pipeline_fits(const Reading& r, SectionThreads& t) {
    Input& input = *r.lines.input;
    if (input.compressed || !input_is_regular(input) || input.plain_end || input.first_pending) return false;
    char* const spare = 2 * t.round_bytes <= block_size ? spare_block(input) : nullptr;
    for (std::size_t k = 0; k < 2; ++k) {
        SectionText& text = t.texts[k];
        if (spare) {
            text.room = spare + k * t.round_bytes;
            continue;
        }
        if (!text.own) text.own.reset(new (std::nothrow) char[t.round_bytes]);
        if (!text.own) return false;
        text.room = text.own.get();
    }
    return true;
}

// Leaves the rest of the file, from `offset` on, to the serial reading: the
// current block used up, the file's next read starts there.
void leave_at(Reading& r, std::int64_t offset) {
    Lines& in = r.lines;
    in.block_pos = in.block_end;
    if (::lseek(in.input->fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
        in.failed = true;
}

// Plans the reading of the text after `now`, with the line it carries over,
// into `next`; answers the pieces, 0 when there is no next round.
int plan_pieces(SectionThreads& t, const SectionText& now, std::size_t lines_end, SectionText& next,
                std::size_t reading) {
    const std::size_t carry = now.size - lines_end;
    if (now.end || carry > t.round_bytes / 2) return 0;
    std::memcpy(next.room, now.data + lines_end, carry);
    next.data = next.room;
    next.offset = now.offset + static_cast<std::int64_t>(lines_end);
    next.size = carry;
    next.end = false;
    std::size_t wanted = std::min(reading, t.round_bytes - carry);
    int count = 0;
    for (std::size_t done = 0; done < wanted && count < 8; ++count) {
        SectionPiece& piece = t.pieces[count];
        piece.to = next.room + carry + done;
        piece.wanted = std::min(piece_size, wanted - done);
        piece.at = now.offset + static_cast<std::int64_t>(now.size + done);
        done += piece.wanted;
    }
    return count;
}

// The next round's text as its pieces gave it: up to the first piece the
// file did not fill.
void gather_pieces(const SectionThreads& t, int count, SectionText& next) {
    for (int k = 0; k < count; ++k) {
        next.size += t.pieces[k].got;
        if (t.pieces[k].got < t.pieces[k].wanted) {
            next.end = true;
            return;
        }
    }
}

// A plain file's COLUMNS, in rounds: while the workers read the records of
// one round's text and the file's next text, the reading thread takes the
// records of the round before. Where the rounds end (a line left to the
// serial reading, a record that ends the section, the file's end or an
// interrupt), the file is set to be read on from the first line not taken.
bool read_plain_rounds(Reading& r, SectionThreads& t, Outcome& outcome) {
    Lines& in = r.lines;
    const off_t position = ::lseek(in.input->fd, 0, SEEK_CUR);
    if (position < 0) return false;
    // The first round reads the current block's rest where it lies.
    SectionText* now = &t.texts[0];
    const std::size_t rest = in.block_end - in.block_pos;
    now->data = in.block + in.block_pos;
    now->size = std::min(rest, t.round_bytes);
    now->offset = position - static_cast<off_t>(rest);
    now->end = false;
    in.block_pos = in.block_end;
    outcome = Outcome::finished;
    std::size_t reading = first_read;
    SectionRound* before = nullptr;  // read, its records not yet taken
    for (int k = 0;; k ^= 1) {
        now = &t.texts[k];
        SectionText& next = t.texts[k ^ 1];
        SectionRound& round = t.rounds[k];
        const char* last_lf =
            now->size ? static_cast<const char*>(memrchr(now->data, '\n', now->size)) : nullptr;
        const std::size_t lines_end = last_lf ? static_cast<std::size_t>(last_lf + 1 - now->data) : 0;
        cut_chunks(round, t.section, now->data, lines_end);
        round.offset = now->offset;
        const int pieces = plan_pieces(t, *now, lines_end, next, reading);
        Taken taken = Taken::all;
        const char* stop = nullptr;
        const StoreEnd from = store_end(*r.lp);
        const bool placed = before && place_round(r, t.section, *before, taken, stop);
        plan_populate(t, *r.lp, before, from, placed, lines_end);
        start_task(t, r, &round, pieces, placed ? before : nullptr);
        if (before && !placed) taken = take_round(r, t.section, *before, outcome, stop);
        finish_task(t);
        if (placed) finish_placing(*r.lp, t.section, *before);
        if (taken != Taken::all) {
            const SectionRound& at = *before;
            leave_at(r, at.offset + (stop ? stop - at.text : static_cast<std::ptrdiff_t>(at.lines_end)));
            t.serial_next = taken == Taken::stop_line;
            return true;
        }
        report_progress(*r.lines.input, static_cast<std::uint64_t>(now->offset) + now->size);
        if (reading_interrupted(r.console)) {
            leave_at(r, now->offset);
            in.failed = true;  // as the serial reading's next block would
            return true;
        }
        before = &round;
        if (pieces == 0) break;
        gather_pieces(t, pieces, next);
        reading = std::min(2 * reading, t.round_bytes);
    }
    const char* stop = nullptr;
    Taken taken = Taken::all;
    const StoreEnd from = store_end(*r.lp);
    if (place_round(r, t.section, *before, taken, stop)) copy_placed(t, r, *before, from);
    else taken = take_round(r, t.section, *before, outcome, stop);
    leave_at(r,
             before->offset + (stop ? stop - before->text : static_cast<std::ptrdiff_t>(before->lines_end)));
    t.serial_next = taken == Taken::stop_line;
    return true;
}

}  // namespace

void run_on_workers(void* threads, unsigned count, void (*part)(void* context, unsigned k), void* context) {
    SectionThreads& t = *static_cast<SectionThreads*>(threads);
    if (t.workers.empty()) {
        run_in_parts(count, part, context);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(t.guard);
        t.piece_count = 0;
        t.chunks = nullptr;
        t.chunk_count = 0;
        t.placing = nullptr;
        t.region_count = 0;
        t.page_jobs = 0;
        t.part = part;
        t.part_context = context;
        t.part_count = static_cast<int>(count);
        post_task(t);
    }
    wake_sleepers(t, 1);
    finish_task(t);
}

SectionThreads::~SectionThreads() {
    {
        std::lock_guard<std::mutex> lock(guard);
        stopping = true;
        posted.store(task + 1, std::memory_order_release);  // no worker waits on for a task
    }
    start.notify_all();
    for (std::thread& worker : workers) worker.join();
    for (SectionRound& round : rounds) release_record_table(round);
}

void choose_section_threads(const Reading& r, Section section, SectionThreads& t) {
    t.section = section;
    t.serial_next = false;
    t.serial_to = 0;
    t.first_column = r.lp->n;
    t.first_entry = r.lp->nz;
    // The records go with their section: ROWS' short lines leave record
    // tables far larger than the next section needs, and they would stay
    // taken to the end of the reading.
    for (SectionRound& round : t.rounds) {
        release_record_table(round);
        for (SectionChunk& chunk : round.chunks) {
            chunk.records = {};
            std::vector<SectionRecord>().swap(chunk.spill);
        }
    }
    t.wanted = 1;
    // Free-format records, with their long names, are read serially.
    if (r.form == Format::free) return;
    t.wanted = r.threads;
    t.explicit_count = r.threads_explicit;
    const Input& input = *r.lines.input;
    const off_t large = t.wanted < 4 ? large_file_bytes_few_threads : large_file_bytes;
    t.large_file = !input_is_regular(input) || input.opened.st_size >= large;
    t.round_bytes = round_bytes_for(input.opened.st_size);
}

bool read_section_span(Reading& r, SectionThreads& t, Outcome& outcome) {
    Lines& in = r.lines;
    if (t.serial_next) {
        t.serial_next = false;
        return false;
    }
    if (t.wanted <= 1 || in.pushed || in.failed || in.block_pos >= in.block_end) return false;
    if (!t.explicit_count && (!t.large_file || in.number < t.serial_to)) return false;
    const char* begin = in.block + in.block_pos;
    const std::size_t avail = in.block_end - in.block_pos;
    if (!t.explicit_count) {
        if (avail < least_span) return false;
        if (const long lines = lines_to_section_end(begin, least_span)) {
            t.serial_to = in.number + lines;
            return false;
        }
    }
    const char* last_lf = static_cast<const char*>(memrchr(begin, '\n', avail));
    if (!last_lf) return false;
    if (!start_workers(t)) return false;
    if (plain_pipeline_fits(r, t)) return read_plain_rounds(r, t, outcome);

    // A compressed file or a pipe: the current block's whole lines, one round.
    SectionRound& round = t.rounds[0];
    cut_chunks(round, t.section, begin, static_cast<std::size_t>(last_lf + 1 - begin));
    plan_populate(t, *r.lp, nullptr, store_end(*r.lp), false, round.lines_end);
    start_task(t, r, &round, 0, nullptr);
    finish_task(t);
    const char* stop = nullptr;
    Taken taken = Taken::all;
    const StoreEnd from = store_end(*r.lp);
    if (place_round(r, t.section, round, taken, stop)) {
        copy_placed(t, r, round, from);
        outcome = Outcome::finished;
    } else {
        taken = take_round(r, t.section, round, outcome, stop);
    }
    if (taken == Taken::outcome) return true;
    in.block_pos = static_cast<std::size_t>((stop ? stop : last_lf + 1) - in.block);
    t.serial_next = taken == Taken::stop_line;
    return true;
}

}  // namespace lpstage
