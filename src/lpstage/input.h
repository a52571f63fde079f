// The input file as a run of 1 MiB blocks of its text. A plain file is read
// as it stands. A file whose first bytes are those of gzip (1F 8B) or bzip2
// ("BZh" and the block size digit) is decompressed into the same blocks, by a
// thread of its own that fills the next block while the reader reads the
// current one; the reading itself stays on the caller's thread. A bzip2 file
// of a MiB or more has its blocks decoded on the reading's threads besides.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "lpstage/bzip2_blocks.h"
#include "lpstage/console.h"
#include "lpstage/decompress.h"
#include "lpstage/file_identity.h"

namespace lpstage {

enum class BlockRead { ok, end, failed, interrupted };

constexpr std::size_t block_size = 1 << 20;

// One open input, owned by its reading (and handed on to a reading that
// starts the file over); closed when it goes. Two blocks: a plain file reads
// into the first only, and lends the second to its reading (spare_block); a
// compressed one uses both, the reader reading one while the decoder fills
// the other.
struct Input {
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    char blocks[2][block_size];
    int fd = -1;
    struct stat opened {};      // what the open opened: identity, kind, size
    bool opened_known = false;  // fstat answered
    bool compressed = false;
    const Sink* host = nullptr;      // the reading's: told the progress before each block, and
                                     // asked for an interrupt while a block is awaited
    unsigned threads = 1;            // the reading's threads, for the blocks of a bzip2 file
    bool threads_explicit = false;   // the count was asked for: a file of any size uses it

    // A plain file: the first block, read at the open to see the file's
    // kind, is handed out by the first next_block.
    std::size_t first_size = 0;
    bool first_pending = false;
    int first_errno = 0;
    bool plain_end = false;

    // A compressed file: each block is a slot that the decoder fills and
    // publishes, and the reader takes and later releases, in turn.
    struct Slot {
        std::size_t size;
        BlockRead state;  // ok, or how the text ended after this block
        char why[200];
    };
    decompress::Format format = decompress::Format::gzip;
    decompress::Decoder decoder;
    std::unique_ptr<bzip2_blocks::Decoder> block_decoder;  // a bzip2 file's blocks on threads, or none
    Slot slots[2];
    std::mutex guard;  // guards published and stopping
    std::condition_variable changed;
    int published = 0;  // slots filled and not yet released by the reader
    bool stopping = false;
    std::thread decoding;
    bool threaded = false;  // the decoding thread runs

    // The reader's side of a compressed file.
    int next_slot = 0;
    bool holding = false;   // the reader holds a slot it has not released
    bool finished = false;  // the last slot has been taken
    BlockRead final_state = BlockRead::end;
    char final_why[200];
};

// Opens the named file; on failure answers false with the reason.
bool open_blocks(Input& input, const char* name, const char*& why);

// Starts the file over from its first byte, for a reading that begins again:
// the same open file, never its name again. Only for a regular file; false
// with the reason when it cannot seek.
bool rewind_blocks(Input& input, const char*& why);

// What the open file is; unknown when the open failed.
FileIdentity input_identity(const Input& input);

// Gives the next block of text, valid until the next call: ok with size > 0,
// end after the last one, or failed with the reason (a read error, or a
// corrupt or truncated stream; the text before the fault has come first);
// interrupted when the host's Sink said so while a block was awaited.
BlockRead next_block(Input& input, const char*& data, std::size_t& size, const char*& why);

// Reads a compressed file to the end of its last stream, so that its checks
// have passed; a plain file is left as it is. Answers failed with the reason
// as next_block does.
BlockRead finish_blocks(Input& input, const char*& why);

// Whether the open file is a regular file, which can be read again from its
// start (a pipe or a FIFO cannot).
bool input_is_regular(const Input& input);

// Tells the reading's host that the file was read up to byte `at` (of its
// size, where it is a regular file).
void report_progress(const Input& input, std::uint64_t at);

// A block of block_size bytes that a plain file's reading does not use, for
// other text of the same reading (the parallel sections' rounds); none for
// a compressed file, whose decoder fills both blocks.
inline char* spare_block(Input& input) { return input.compressed ? nullptr : input.blocks[1]; }

// Stops the decompression, if any (its thread joined), and closes the file.
void close_blocks(Input& input);

}  // namespace lpstage
