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

// A run of whole lines of a round's text, read by one worker.
struct ColumnChunk {
    const char* begin = nullptr;
    const char* end = nullptr;  // after the last line's LF
    std::vector<ColumnRecord> records;
    std::int32_t lines = 0;      // lines read; when stopped, those before `stop`
    const char* stop = nullptr;  // a line left to the serial reading, if any
};

// The chunks of one round and where their text lies in the file.
struct ColumnRound {
    std::vector<ColumnChunk> chunks;
    int count = 0;                 // chunks in use
    const char* text = nullptr;    // the round's text
    std::int64_t offset = 0;       // the file offset of text[0]
    std::size_t lines_end = 0;     // after the round's last LF
};

// The text a round of a plain file's reading reads: the whole lines the file
// gives next and, after them, the start of a line the next round carries
// over. Two take turns: workers read one while the other is filled.
struct ColumnText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;      // bytes held
    std::int64_t offset = 0;   // the file offset of bytes[0]
    bool end = false;          // the file gave no more (its end, or a read error)
};

// A part of the next round's text that a worker reads from the file.
struct ColumnPiece {
    char* to = nullptr;
    std::size_t wanted = 0;
    std::int64_t at = 0;    // the file offset
    std::size_t got = 0;    // fewer than wanted: the file ended or failed there
};

// Part of a table whose pages are faulted in ahead of the reading thread.
struct PageRegion {
    char* begin = nullptr;
    std::size_t bytes = 0;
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
    std::mutex guard;  // guards task, busy, stopping and the round's work below
    std::condition_variable start, done;
    std::uint64_t task = 0;  // each round of work is one task
    int busy = 0;            // workers still in the task
    bool stopping = false;
    // The task's work, set before it starts and taken by number: the pieces
    // of text to read first, then the chunks.
    const Reading* reading = nullptr;
    int fd = -1;
    ColumnPiece pieces[8];
    int piece_count = 0;
    ColumnChunk* chunks = nullptr;
    int chunk_count = 0;
    int next_job = 0;
    // The stretches of the store's tables whose pages the task faults in,
    // a part a job, set before the task starts.
    static constexpr int most_regions = 8;
    PageRegion regions[most_regions];
    int region_count = 0;
    // Two rounds and their texts: one read by the workers while the reading
    // thread takes the records of the other.
    ColumnRound rounds[2];
    ColumnText texts[2];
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
