// A bzip2 file decoded on several threads. A bzip2 stream is a run of
// blocks, each compressed on its own and begun by a 48-bit magic at any bit
// offset; cut out and wrapped as a stream of its own, a block decodes alone.
// The decoding thread finds the blocks, workers decode them, and their texts
// come back in file order: the bytes the serial decoder gives.
//
// Whatever it cannot vouch for (a block that does not decode, a stream whose
// combined CRC differs, a magic where none belongs, a block whose text would
// take far more room than a block of MPS text needs, a read error, memory
// that runs out) goes to the serial decoder, started again at the first byte
// of the stream concerned and told to skip the text already given: a fault
// is then found at the same place, with the same reason, as without threads.
// That needs a file that can be read again, so only a regular file is
// decoded this way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lpstage/decompress.h"

namespace lpstage::bzip2_blocks {

enum class JobKind {
    block,  // a block to decode
    doubt,  // the serial decoder takes over here
    end,    // the last stream has ended
};

struct Job {
    JobKind kind = JobKind::block;
    std::uint64_t stream_at = 0;        // the first byte of the block's stream in the file
    std::vector<unsigned char> packed;  // the block wrapped as a stream of its own
    std::unique_ptr<char[]> text;       // its text, once decoded (left unset: the kernel's zeros suffice)
    std::size_t room = 0;               // the text's room
    std::size_t size = 0;               // the text's length
    std::size_t taken = 0;              // of the text, the bytes given out
    bool done = false;                  // decoded or failed: guarded by Decoder::guard
    bool decoded = false;               // the text is the block's, checked by its CRC
};

// Where the scan of the compressed bytes stands.
enum class Scan {
    header,        // at a stream's first byte ("BZh" and the level digit)
    block,         // at a block's magic
    after_stream,  // after a stream's end: another stream, or the end
    doubt,         // the next job is a doubt (a block's stream has a wrong CRC)
    over,          // a doubt or the end is queued: nothing more to find
};

struct Decoder {
    int input = -1;  // the file, the caller's to close

    // The compressed bytes held: window[0..window_end) is the file from its
    // byte window_at on.
    std::vector<unsigned char> window;
    std::uint64_t window_at = 0;
    std::size_t window_end = 0;
    bool input_eof = false;

    Scan scan = Scan::header;
    std::uint64_t stream_at = 0;  // the current stream's first byte
    unsigned char level = '9';    // its block size digit
    std::uint64_t block_bit = 0;  // the next block's magic, as a bit offset in the file
    std::uint32_t combined = 0;   // the combined CRC of the stream's blocks so far

    // The jobs in a ring, by sequence number: queued by the scan, claimed by
    // a worker, consumed by fill. Changed under `guard` (queued and consumed
    // by the decoding thread, which reads them without).
    std::vector<Job> jobs;
    std::uint64_t queued = 0, claimed = 0, consumed = 0;
    std::mutex guard;
    std::condition_variable work;        // a job was queued, or the workers stop
    std::condition_variable finished;    // a job was decoded
    bool stopping = false;               // guarded
    std::atomic<bool> abandoned{false};  // the text is no longer wanted: fill returns at once
    std::vector<std::thread> workers;

    // The text given so far from the stream being given out.
    std::uint64_t given_stream = 0;
    std::uint64_t given = 0;

    // After a doubt: the serial decoder that took over, and how much of its
    // text was given already.
    std::unique_ptr<decompress::Decoder> serial;
    std::uint64_t skip = 0;
    std::unique_ptr<char[]> skipped;  // where the skipped text goes
    char reason[200] = "";

    // What became of the blocks, for the tests: those whose text a job
    // gave, and whether (and from which stream's first byte) the serial
    // decoder took over.
    std::uint64_t blocks_given = 0;
    bool fell_back = false;
    std::uint64_t fell_back_at = 0;
};

// Starts decoding the regular file open as fd, whose first `size` bytes,
// already read, are `head` (a bzip2 stream's header), on `threads` workers.
// Answers false when no worker could be started: then the serial decoder is
// the one to use.
bool start(Decoder& decoder, int fd, const char* head, std::size_t size, unsigned threads);

// As decompress::fill.
decompress::Fill fill(Decoder& decoder, char* out, std::size_t cap, std::size_t& got, const char*& why);

// Tells a fill running on another thread that its text is no longer
// wanted, so that it returns at once (failed) rather than when its block or
// the serial decoder's skip is done; for a reading that ends.
void abandon(Decoder& decoder);

// Stops the workers and frees the decoders; the file is the caller's.
void stop(Decoder& decoder);

}  // namespace lpstage::bzip2_blocks
