// A ROWS, COLUMNS, RHS or BOUNDS record as the section loop takes it, and
// the parallel reading of those sections' lines (lpstage/parallel_sections.cpp):
// worker threads read the records and look up their rows (their columns in
// BOUNDS); the reading thread takes them in file order through the same code
// as the serial loop, or, in ROWS, COLUMNS and RHS, places them in the store
// for the workers to copy where taking them does nothing more than store
// them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "lpstage/reading.h"

namespace lpstage {

// The row an entry names: -1 for the objective row, 0 for no stored row,
// else the row's number. Only reads the store and its indexes.
inline std::int32_t entry_row(const Reading& r, Name row_name, const NameHash* rows = nullptr) {
    return row_name == r.lp->objname ? -1 : find_row_through(r, rows, row_name);
}

// The row an RHS entry names: the stored row of that name, else -1 for the
// objective row (its entry stands for the objective's constant), else 0.
inline std::int32_t rhs_row(const Reading& r, Name row_name, const NameHash* rows = nullptr) {
    if (const std::int32_t row = find_row_through(r, rows, row_name)) return row;
    return row_name == r.lp->objname && row_name != blank_name ? -1 : 0;
}

// Takes the RHS record r.rec, whose rows rhs_row has given, as the RHS loop
// does: always finished.
Outcome take_rhs_record(Reading& r, std::int32_t row2, std::int32_t row3);

// Takes the ROWS record r.rec as the ROWS loop does: stores the row and its
// slack column, or chooses the objective.
Outcome take_row_record(Reading& r);

// The kind of a ROWS record: the first of N, G, L, E (in that order) in
// character 2 or 3 of its code, else a blank.
char row_kind(const char code[3]);

// Stores slack column n, named like its row, with its one entry nz: +1 in
// row `row` for an L row, -1 for a G row.
inline void put_slack(LpModel& lp, std::int32_t n, std::int32_t nz, std::int32_t row, Name name,
                      double sign) {
    lp.colstart[n] = nz;
    lp.rowind[nz] = row;
    lp.aval[nz] = sign;
    lp.c[n] = 0;
    lp.lbounds[n] = 0;
    lp.ubounds[n] = BIG;
    lp.colname[n] = name;
}

// Takes the BOUNDS record r.rec, whose column find_structural_column gave,
// as the BOUNDS loop does: applies the bound (a free column is split), or
// ignores it with a message.
Outcome take_bound_record(Reading& r, std::int32_t column);

// From this many entries on a file is large enough for huge pages to pay.
inline constexpr std::int32_t large_file_entries = 200'000;

// The row a MARKER line names: with the way back kept, it starts a column
// of its own and may switch the integer marks.
inline constexpr Name marker_row = name_of("'MARKER'");

// Takes the data record r.rec, whose rows entry_row has given, as the
// COLUMNS loop does: sorts the column it ends, starts a column, stores the
// cost and the entries.
Outcome take_column_record(Reading& r, std::int32_t row2, std::int32_t row3);

// A data record read by a worker: the record, its rows and its line,
// counted from the chunk's first line (1).
struct SectionRecord {
    MpsRecord rec;
    std::int32_t row2, row3;
    std::int32_t line;
};

// What a chunk's records make of the store, found by the worker that read
// them: enough for the reading thread to place the chunk's rows, columns and
// entries in the store, and to tell whether copying them there is all that
// taking them would do.
struct ChunkShape {
    // In COLUMNS (and RHS, where the whole chunk is one run):
    std::int32_t runs = 0;      // runs of records with one column name
    std::int64_t entries = 0;   // entries in stored rows
    bool in_row_order = true;   // within each run the stored rows ascend
    bool marker = false;        // a record names the row 'MARKER'
    Name first_name = 0;        // the first record's column
    Name last_name = 0;         // the last record's column
    std::int32_t first_row = 0; // the first run's first stored row, 0 if none
    std::int32_t last_row = 0;  // the last run's last stored row, 0 if none
    bool first_cost = false;    // the first run has an objective entry,
    double cost = 0;            // and this is its last
    // In ROWS:
    std::int32_t rows = 0;    // records of a stored row: G, L or E
    std::int32_t slacks = 0;  // of them G and L rows, each with its slack column
    bool kinds_known = true;  // every record is of kind N, G, L or E
    bool objective = false;   // a record is of kind N,
    Name objective_name = 0;  // and this is the first
};

// Where a worker copies a chunk's records into the store.
struct ChunkPlace {
    std::int32_t nz = 0;     // the entries before the chunk's first
    std::int32_t n = 0;      // the columns before the chunk's first new one
    bool continues = false;  // the first run goes on the column n
    bool integer = false;    // its new columns lie between INTORG and INTEND
    std::int32_t m = 0;      // ROWS: the rows before the chunk's first
};

// A run of whole lines of a round's text, read by one worker.
struct SectionChunk {
    const char* begin = nullptr;
    const char* end = nullptr;  // after the last line's LF
    std::span<SectionRecord> records;  // the records read: in `room`, or in `spill`
    SectionRecord* room = nullptr;     // the chunk's part of the round's record table,
    std::size_t room_size = 0;         // records enough for the lines of most files
    std::vector<SectionRecord> spill;  // the records of a chunk that outgrows its room
    std::int32_t lines = 0;      // lines read; when stopped, those before `stop`
    const char* stop = nullptr;  // a line left to the serial reading, if any
    ChunkShape shape;
    ChunkPlace place;
};

// The chunks of one round and where their text lies in the file.
struct SectionRound {
    std::vector<SectionChunk> chunks;
    // The chunks' records, in one table mapped on the reading thread, a part
    // of record_step records for each chunk: its pages are touched only as
    // records fill them, no heap keeps them after the section, and no
    // worker's heap keeps blocks of its own, apart from a chunk's spill.
    SectionRecord* record_table = nullptr;
    std::size_t record_step = 0;
    std::size_t record_table_bytes = 0;  // mapped
    int count = 0;                 // chunks in use
    int placed = 0;                // chunks a task copies into the store, from the first
    bool columns_found = false;    // BOUNDS: the workers found the records' columns (row2)
    const char* text = nullptr;    // the round's text
    std::int64_t offset = 0;       // the file offset of text[0]
    std::size_t lines_end = 0;     // after the round's last LF
};

// The text a round of a plain file's reading reads: the whole lines the file
// gives next and, after them, the start of a line the next round carries
// over. Two take turns: workers read one while the other is filled.
struct SectionText {
    char* room = nullptr;          // round_bytes to read the text into: in the input's
    std::unique_ptr<char[]> own;   // spare block, or in a buffer of its own
    const char* data = nullptr;  // the text: in `room`, or in the file's current block
    std::size_t size = 0;        // bytes held
    std::int64_t offset = 0;     // the file offset of data[0]
    bool end = false;            // the file gave no more (its end, or a read error)
};

// A part of the next round's text that a worker reads from the file.
struct SectionPiece {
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

// The worker threads of a reading's ROWS, COLUMNS, RHS and BOUNDS sections,
// with their buffers: started at the first span that pays for them, kept
// for the next section (a thread and a fresh buffer cost more than a section
// of a few MB saves), stopped and joined when the sections are read and the
// store finished.
struct SectionThreads {
    SectionThreads() = default;
    SectionThreads(const SectionThreads&) = delete;
    SectionThreads& operator=(const SectionThreads&) = delete;
    ~SectionThreads();

    Section section = Section::columns;  // ROWS, COLUMNS, RHS or BOUNDS
    int wanted = 1;               // the threads of the reading, the reading's own included
    bool explicit_count = false;  // asked for, or LPSTAGE_THREADS: no file is too small
    bool large_file = false;      // the file is large enough for threads to pay
    std::size_t round_bytes = 0;  // the most text a round of a plain file reads
    bool serial_next = false;     // a worker left the next line to the serial loop
    long serial_to = 0;           // the serial loop reads up to this line: the section ends there
    std::int64_t first_column = 0;  // the store's columns at the section's start
    std::int64_t first_entry = 0;   // and its entries
    std::vector<std::thread> workers;
    bool spin = false;  // no more threads than cores: a thread that waits spins a little first
    std::mutex guard;  // guards task, stopping and the posting of the round's work below
    std::condition_variable start, done;
    std::uint64_t task = 0;  // each round of work is one task
    // The last task started, seen without the lock: a worker waits for the
    // next one a little before it sleeps.
    std::atomic<std::uint64_t> posted{0};
    // The task's jobs, claimed by number without the lock: the reading
    // thread waits for them to be done, not for every worker to wake. The
    // task's job count (high 32 bits) and its next job (low 32 bits) share
    // one word, so that a claim reads the count of the task it claims from:
    // a worker that wakes late claims past the count, or a job of the next
    // task, never a job already claimed.
    std::atomic<std::uint64_t> claims{0};
    std::atomic<int> jobs_done = 0;  // jobs claimed and done
    std::atomic<int> pages_done = 0;  // of them, the jobs that fault in pages
    int job_count = 0;               // the task's jobs, for the reading thread's wait
    bool stopping = false;
    // The task's work, set before it starts and taken by number: the pieces
    // of text to read first, the pages to fault in, the chunks to read, then
    // the chunks to copy into the store.
    const Reading* reading = nullptr;
    int fd = -1;
    SectionPiece pieces[8];
    int piece_count = 0;
    SectionChunk* chunks = nullptr;
    int chunk_count = 0;
    SectionRound* placing = nullptr;  // a round whose chunks the task copies into the store
    // BOUNDS: the hash of the structural columns' names, if they have one,
    // through which the workers find the records' columns.
    const NameHash* columns = nullptr;
    // The stretches of the store's tables whose pages the task faults in,
    // a part a job, set before the task starts.
    static constexpr int most_regions = 12;
    PageRegion regions[most_regions];
    int region_count = 0;
    int page_jobs = 0;  // the jobs that fault them in
    // Parts of other work (a hash's build) that a task of their own runs.
    void (*part)(void* context, unsigned k) = nullptr;
    void* part_context = nullptr;
    int part_count = 0;
    // Two rounds and their texts: one read by the workers while the reading
    // thread takes the records of the other.
    SectionRound rounds[2];
    SectionText texts[2];
};

// Runs part(context, k) for k = 0..count-1 on the workers of `threads` (a
// SectionThreads) and the caller's thread, as a PartTeam runs them; where no
// worker is started, on helpers of their own (run_in_parts).
void run_on_workers(void* threads, unsigned count, void (*part)(void* context, unsigned k), void* context);

// Sets the threads up for the section (ROWS, COLUMNS, RHS or BOUNDS) about
// to be read: the reading's, one for free format.
void choose_section_threads(const Reading& r, Section section, SectionThreads& threads);

// Reads the lines of the current block that lie wholly in it, from the next
// line on, in parallel, and takes their records in file order; a line the
// workers leave (the section's end, a line in error) is left for the serial
// loop to read next. False when it read nothing: no threads, or too little
// text; else `outcome` is the records' (finished to read on).
bool read_section_span(Reading& r, SectionThreads& threads, Outcome& outcome);

}  // namespace lpstage
