// A COLUMNS record as the section loop takes it, and the parallel reading of
// the section's lines (lpstage/parallel_columns.cpp): worker threads read the
// records and look up their rows, the reading thread takes them in file
// order through the same code as the serial loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lpstage/reading.h"

namespace lpstage {

// The row an entry names: -1 for the objective row, 0 for no stored row,
// else the row's number. Only reads the store and its indexes.
inline std::int32_t entry_row(const Reading& r, Name row_name) {
    return row_name == r.lp->objname ? -1 : find_row(r, row_name);
}

// Takes the data record r.rec, whose rows entry_row has given, as the
// COLUMNS loop does: sorts the column it ends, starts a column, stores the
// cost and the entries. `started`: a column has been started.
Outcome take_column_record(Reading& r, bool& started, std::int32_t row2, std::int32_t row3);

// A data record read by a worker: the record, its rows and its line,
// counted from the chunk's first line (1).
struct ColumnRecord {
    MpsRecord rec;
    std::int32_t row2, row3;
    std::int32_t line;
};

// A run of whole lines of the current block, read by one worker.
struct ColumnChunk {
    const char* begin = nullptr;
    const char* end = nullptr;  // after the last line's LF
    std::vector<ColumnRecord> records;
    std::int32_t lines = 0;      // lines read; when stopped, those before `stop`
    const char* stop = nullptr;  // a line left to the serial reading, if any
};

// The worker threads of one COLUMNS section: started at the first span that
// pays for them, stopped and joined when the section ends.
struct ColumnThreads {
    ColumnThreads() = default;
    ColumnThreads(const ColumnThreads&) = delete;
    ColumnThreads& operator=(const ColumnThreads&) = delete;
    ~ColumnThreads();

    int wanted = 1;               // the threads of the reading, the reading's own included
    bool explicit_count = false;  // LPSTAGE_THREADS gave it: no file is too small
    bool large_file = false;      // the file is large enough for threads to pay
    bool serial_next = false;     // a worker left the next line to the serial loop
    std::vector<std::thread> workers;
    std::mutex guard;  // guards round, busy, stopping
    std::condition_variable start, done;
    std::uint64_t round = 0;  // each span's chunks are one round
    int busy = 0;             // workers still in the round
    bool stopping = false;
    // The round's work, set before it starts: the chunks, taken by number.
    const Reading* reading = nullptr;
    std::vector<ColumnChunk> chunks;
    int chunk_count = 0;
    int next_chunk = 0;  // guarded
    std::size_t span_bytes = 0;
    bool populate_pending = false;  // guarded: no worker has faulted in the round's pages yet
};

// The threads a reading may use: LPSTAGE_THREADS when set (1 is the serial
// reading), else the machine's cores, at most 16.
void choose_column_threads(const Reading& r, ColumnThreads& threads);

// Reads the lines of the current block that lie wholly in it, from the next
// line on, in parallel, and takes their records in file order; a line the
// workers leave (the section's end, a line in error) is left for the serial
// loop to read next. False when it read nothing: no threads, or too little
// text; else `outcome` is the records' (finished to read on).
bool read_column_span(Reading& r, ColumnThreads& threads, bool& started, Outcome& outcome);

}  // namespace lpstage
