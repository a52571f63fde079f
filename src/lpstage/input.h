// The input file as a run of 1 MiB blocks of its text. A plain file is read
// as it stands. A file whose first bytes are those of gzip (1F 8B) or bzip2
// ("BZh" and the block size digit) is decompressed into the same blocks, by a
// thread of its own that fills the next block while the reader reads the
// current one; the reading itself stays on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpstage {

enum class BlockRead { ok, end, failed };

// Opens the named file; on failure answers false with the reason.
bool open_blocks(const char* name, const char*& why);

// The device and inode of the file the last open_blocks opened, known until
// the next open_blocks (also once it is closed); false when that open failed.
bool input_identity(std::uint64_t& device, std::uint64_t& inode);

// Gives the next block of text, valid until the next call: ok with size > 0,
// end after the last one, or failed with the reason (a read error, or a
// corrupt or truncated stream; the text before the fault has come first).
BlockRead next_block(const char*& data, std::size_t& size, const char*& why);

// Reads a compressed file to the end of its last stream, so that its checks
// have passed; a plain file is left as it is. Answers failed with the reason
// as next_block does.
BlockRead finish_blocks(const char*& why);

// Whether the file last opened is a regular file, which can be read again
// from its start (a pipe or a FIFO cannot).
bool input_is_regular();

// Calls report(done, total) before each block the reading takes: the file's
// bytes read so far (for compressed input, the compressed ones) and its size
// (0 when unknown). nullptr: no reports.
void report_progress(void (*report)(std::uint64_t done, std::uint64_t total));

// Stops the decompression, if any, and closes the file.
void close_blocks();

}  // namespace lpstage
