// The decoders of compressed input: gzip through zlib, bzip2 through libbz2.
// A decoder turns the compressed bytes of an open file into the file's text,
// one output buffer at a time. Concatenated gzip members and concatenated
// bzip2 streams are read one after the other, as gzip -d and bzip2 -d do;
// bytes after the last one that do not begin another are ignored, as there.
//
// A decoder's state is its own (one per reading), so its fill may run on a
// thread other than the one that started it.
#pragma once

#include <bzlib.h>
#include <zlib.h>

#include <cstddef>

namespace lpstage::decompress {

enum class Format { gzip, bzip2 };

// The compressed bytes are read from the file in large pieces.
constexpr std::size_t packed_size = 1 << 20;

struct Decoder {
    unsigned char packed[packed_size];  // compressed bytes read ahead
    std::size_t packed_pos = 0;         // the first not yet decoded
    std::size_t packed_end = 0;         // one past the last read
    bool packed_eof = false;            // the file has no more bytes
    int input = -1;                     // the file, the caller's to close
    Format format = Format::gzip;
    bool running = false;  // a stream's decoder state (zs or bs) is allocated
    z_stream zs;
    bz_stream bs;
    char reason[200];  // the text of the last fault
};

// Whether the first bytes of a file show a compressed format, and which.
bool sniff(const char* head, std::size_t size, Format& format);

// Starts decoding the file open as fd, whose first `size` bytes, already
// read, are `head`. Answers false with the reason when the decoder cannot
// start.
bool start(Decoder& decoder, Format format, int fd, const char* head, std::size_t size, const char*& why);

enum class Fill { more, end, failed };

// Fills out[0..cap) with the next text; `got` is how much. `more` means the
// buffer is full and text follows; `end`, the last stream ended; `failed`,
// the stream is corrupt, truncated or unreadable, with why the reason (zlib's
// or libbz2's) and `got` the text decoded before the fault.
Fill fill(Decoder& decoder, char* out, std::size_t cap, std::size_t& got, const char*& why);

// Frees the decoder's state; the file itself is the caller's to close.
void stop(Decoder& decoder);

}  // namespace lpstage::decompress
