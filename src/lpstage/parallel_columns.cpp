// The parallel reading of COLUMNS. The reading thread hands the whole lines
// of its current block, cut at line ends into chunks, to worker threads; each
// reads its chunk's fixed-format records and looks up their rows, which only
// reads the store and its indexes. The reading thread then takes the records
// in file order through take_column_record, the serial loop's own code, so
// the store, the messages and their repeat counts are the serial reading's.
// A line a worker cannot take alone (a keyword or TAB line, text between the
// fields, a field that is no number) ends its chunk: the records before it
// are taken, the later chunks dropped, and the serial loop reads that line
// next, with its message and its line number. No message is printed off the
// reading thread.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "lpstage/column_records.h"
#include "lpstage/number.h"

namespace lpstage {

namespace {

constexpr int most_threads = 16;
// Below this size a file reads faster on one thread than it starts more.
constexpr off_t large_file_bytes = off_t{4} << 20;
// A span shorter than this is read serially, unless LPSTAGE_THREADS asks.
constexpr std::size_t least_span = 64 << 10;
constexpr std::size_t record_columns = 61;
constexpr std::size_t padded_columns = 80;

bool gaps_blank(const char* text) {
    unsigned any = 0;
    for (int column : {4, 13, 14, 23, 24, 37, 38, 39, 48, 49})
        any |= static_cast<unsigned char>(text[column - 1]) ^ static_cast<unsigned char>(' ');
    return any == 0;
}

// Looks up the rows of the chunk's records. A lookup waits on memory once
// the row names' hash outgrows the caches: the buckets of the records a few
// ahead are asked for first, so that the waits overlap.
void look_up_rows(const Reading& r, ColumnChunk& chunk) {
    constexpr std::size_t ahead = 8;
    ColumnRecord* records = chunk.records.data();
    const std::size_t count = chunk.records.size();
    for (std::size_t i = 0; i < std::min(ahead, count); ++i) {
        prefetch_row(r, records[i].rec.name2);
        prefetch_row(r, records[i].rec.name3);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            prefetch_row(r, records[i + ahead].rec.name2);
            prefetch_row(r, records[i + ahead].rec.name3);
        }
        MpsRecord& rec = records[i].rec;
        records[i].row2 = entry_row(r, rec.name2);
        records[i].row3 = entry_row(r, rec.name3);
    }
}

// Reads the chunk's lines as fetch_line and the fixed record reader read
// them: a line without its LF (and a CR before it), shorter than a record
// padded with blanks, comment lines skipped.
void read_chunk(const Reading& r, ColumnChunk& chunk) {
    chunk.records.clear();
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
            ColumnRecord record;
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
            try {
                chunk.records.push_back(record);
            } catch (const std::bad_alloc&) {
                chunk.stop = start;  // the serial reading takes it from here
                break;
            }
        }
        ++chunk.lines;
        start = lf + 1;
    }
    look_up_rows(r, chunk);
}

// Faults in, writable, the pages of table[first..last] (clamped to its
// room), which the reading thread will fill next: the kernel zeroes them on
// a worker while the reading thread reads, not later on the reading thread.
// The pages' contents do not change; where the kernel cannot, nothing happens.
template <class T>
void populate(T* table, std::int64_t first, std::int64_t last, std::int64_t room) {
#ifdef MADV_POPULATE_WRITE
    last = std::min(last, room);
    if (!table || first > last) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(table + first) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(table + last + 1) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)table, (void)first, (void)last, (void)room;
#endif
}

// The entries a span of this many bytes may add, at most: a record line
// with two entries has at least 50 bytes.
std::int64_t entries_in(std::size_t bytes) { return static_cast<std::int64_t>(bytes / 25 + 2); }

void populate_entries(const ColumnThreads& t) {
    const LpModel& lp = *t.reading->lp;
    const std::int64_t last = lp.nz + entries_in(t.span_bytes);
    populate(lp.rowind, lp.nz + 1, last, lp.nz_room);
    populate(lp.aval, lp.nz + 1, last, lp.nz_room);
}

// Reads chunks of the current round until none is left; a worker first
// faults in the pages the round's entries will go to.
void read_chunks(ColumnThreads& t, bool worker) {
    if (worker) {
        bool populate_now = false;
        {
            std::lock_guard<std::mutex> lock(t.guard);
            populate_now = t.populate_pending;
            t.populate_pending = false;
        }
        if (populate_now) populate_entries(t);
    }
    for (;;) {
        int k;
        {
            std::lock_guard<std::mutex> lock(t.guard);
            if (t.next_chunk >= t.chunk_count) return;
            k = t.next_chunk++;
        }
        read_chunk(*t.reading, t.chunks[static_cast<std::size_t>(k)]);
    }
}

void work(ColumnThreads& t) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(t.guard);
            t.start.wait(lock, [&] { return t.stopping || t.round != seen; });
            if (t.stopping) return;
            seen = t.round;
        }
        read_chunks(t, true);
        {
            std::lock_guard<std::mutex> lock(t.guard);
            --t.busy;
        }
        t.done.notify_one();
    }
}

// Starts the workers, once; false when none could be started.
bool start_workers(ColumnThreads& t) {
    if (!t.workers.empty()) return true;
    try {
        t.chunks.resize(static_cast<std::size_t>(2 * t.wanted));
        t.workers.reserve(static_cast<std::size_t>(t.wanted - 1));
        for (int i = 1; i < t.wanted; ++i) t.workers.emplace_back([&t] { work(t); });
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {}
    if (t.workers.empty()) t.wanted = 1;  // the serial reading, then
    return !t.workers.empty();
}

// Cuts [begin, end), whole lines, into the round's chunks at line ends.
void cut_chunks(ColumnThreads& t, const char* begin, const char* end) {
    const int count = static_cast<int>(t.chunks.size());
    const std::size_t bytes = static_cast<std::size_t>(end - begin);
    const char* at = begin;
    for (int k = 0; k < count; ++k) {
        ColumnChunk& chunk = t.chunks[static_cast<std::size_t>(k)];
        chunk.begin = at;
        const char* target =
            begin + bytes * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(count);
        if (k == count - 1 || target <= at) {
            at = k == count - 1 ? end : at;
        } else {
            const char* lf = static_cast<const char*>(std::memchr(target - 1, '\n', end - (target - 1)));
            at = lf + 1;  // end - 1 is an LF
        }
        chunk.end = at;
    }
    t.chunk_count = count;
}

// Reads the chunks on every thread, the reading's own included; returns
// when all are read.
void read_round(ColumnThreads& t, const Reading& r) {
    {
        std::lock_guard<std::mutex> lock(t.guard);
        t.reading = &r;
        t.populate_pending = true;
        t.next_chunk = 0;
        t.busy = static_cast<int>(t.workers.size());
        ++t.round;
    }
    t.start.notify_all();
    read_chunks(t, false);
    std::unique_lock<std::mutex> lock(t.guard);
    t.done.wait(lock, [&] { return t.busy == 0; });
}

}  // namespace

ColumnThreads::~ColumnThreads() {
    {
        std::lock_guard<std::mutex> lock(guard);
        stopping = true;
    }
    start.notify_all();
    for (std::thread& worker : workers) worker.join();
}

void choose_column_threads(const Reading& r, ColumnThreads& t) {
    t.wanted = 1;
    // Free-format records, with their long names, are read serially.
    if (r.form == Format::free) return;
    if (r.threads > 0) {
        t.wanted = std::min(r.threads, 256);
        t.explicit_count = true;
        return;
    }
    if (const char* given = std::getenv("LPSTAGE_THREADS"); given && *given) {
        char* end = nullptr;
        const long count = std::strtol(given, &end, 10);
        if (*end == '\0' && count >= 1) {
            t.wanted = static_cast<int>(std::min<long>(count, 256));
            t.explicit_count = true;
            return;
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    t.wanted = std::clamp(static_cast<int>(cores), 1, most_threads);
    const Input& input = *r.lines.input;
    t.large_file = !input_is_regular(input) || input.opened.st_size >= large_file_bytes;
}

bool read_column_span(Reading& r, ColumnThreads& t, bool& started, Outcome& outcome) {
    Lines& in = r.lines;
    if (t.serial_next) {
        t.serial_next = false;
        return false;
    }
    if (t.wanted <= 1 || in.pushed || in.failed || in.block_pos >= in.block_end) return false;
    if (!t.explicit_count && !t.large_file) return false;
    const char* begin = in.block + in.block_pos;
    const std::size_t avail = in.block_end - in.block_pos;
    if (!t.explicit_count && avail < least_span) return false;
    const char* last_lf = static_cast<const char*>(memrchr(begin, '\n', avail));
    if (!last_lf) return false;
    if (!start_workers(t)) return false;
    cut_chunks(t, begin, last_lf + 1);
    t.span_bytes = static_cast<std::size_t>(last_lf + 1 - begin);
    read_round(t, r);

    outcome = Outcome::finished;
    long base = in.number;
    for (int k = 0; k < t.chunk_count; ++k) {
        const ColumnChunk& chunk = t.chunks[static_cast<std::size_t>(k)];
        for (const ColumnRecord& record : chunk.records) {
            r.rec = record.rec;
            in.number = base + record.line;
            outcome = take_column_record(r, started, record.row2, record.row3);
            if (outcome != Outcome::finished) return true;
        }
        in.number = base + chunk.lines;
        if (chunk.stop) {
            in.block_pos = static_cast<std::size_t>(chunk.stop - in.block);
            t.serial_next = true;
            return true;
        }
        base = in.number;
    }
    in.block_pos = static_cast<std::size_t>(last_lf + 1 - in.block);
    return true;
}

}  // namespace lpstage
