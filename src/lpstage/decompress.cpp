#include "lpstage/decompress.h"

#include <bzlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace lpstage::decompress {

namespace {

// The compressed bytes, read from the file in large pieces.
constexpr std::size_t packed_size = 1 << 20;
unsigned char packed[packed_size];
std::size_t packed_pos = 0, packed_end = 0;
bool packed_eof = false;
int input = -1;

Format format = Format::gzip;
bool running = false;  // a stream's decoder state is allocated
z_stream zs;
bz_stream bs;

char reason[200];

const char* name_of(Format f) { return f == Format::gzip ? "gzip" : "bzip2"; }

const char* say_why(const char* kind, const char* detail) {
    std::snprintf(reason, sizeof reason, "%s %s data: %s", kind, name_of(format), detail);
    return reason;
}

// Reads more compressed bytes behind those not yet used; false on a read
// error. At the end of the file it sets packed_eof.
bool read_packed(const char*& why) {
    if (packed_pos > 0) {
        std::memmove(packed, packed + packed_pos, packed_end - packed_pos);
        packed_end -= packed_pos;
        packed_pos = 0;
    }
    while (packed_end < packed_size) {
        const ssize_t got = ::read(input, packed + packed_end, packed_size - packed_end);
        if (got > 0) {
            packed_end += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            packed_eof = true;
            return true;
        }
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Makes at least n unused bytes available, unless the file ends first.
bool have_packed(std::size_t n, const char*& why) {
    while (packed_end - packed_pos < n && !packed_eof)
        if (!read_packed(why)) return false;
    return true;
}

bool begins_stream(const unsigned char* p, std::size_t size, Format f) {
    if (f == Format::gzip) return size >= 2 && p[0] == 0x1F && p[1] == 0x8B;
    return size >= 4 && p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' && p[3] <= '9';
}

bool start_stream(const char*& why) {
    int result;
    if (format == Format::gzip) {
        zs = z_stream{};
        result = inflateInit2(&zs, 16 + MAX_WBITS);  // gzip wrapper only
    } else {
        bs = bz_stream{};
        result = BZ2_bzDecompressInit(&bs, 0, 0);
    }
    if (result != 0) {  // Z_OK and BZ_OK are both 0
        why = say_why("cannot decode", "out of memory");
        return false;
    }
    running = true;
    return true;
}

void end_stream() {
    if (!running) return;
    if (format == Format::gzip) inflateEnd(&zs);
    else BZ2_bzDecompressEnd(&bs);
    running = false;
}

const char* bzip2_detail(int result) {
    switch (result) {
    case BZ_DATA_ERROR: return "BZ_DATA_ERROR (a data integrity error)";
    case BZ_DATA_ERROR_MAGIC: return "BZ_DATA_ERROR_MAGIC (not a bzip2 stream)";
    case BZ_MEM_ERROR: return "BZ_MEM_ERROR (out of memory)";
    default: return "BZ_PARAM_ERROR or another fault of libbz2";
    }
}

// One call of the stream's decoder over packed[packed_pos..packed_end) into
// out. Answers 1 at the end of the stream, 0 when it went on (or could not
// move for want of input), -1 on a fault with why set.
int decode(char*& out, std::size_t& room, const char*& why) {
    const std::size_t avail = packed_end - packed_pos;
    int result;
    std::size_t left_in, left_out;
    if (format == Format::gzip) {
        zs.next_in = packed + packed_pos;
        zs.avail_in = static_cast<uInt>(avail);
        zs.next_out = reinterpret_cast<Bytef*>(out);
        zs.avail_out = static_cast<uInt>(room);
        result = inflate(&zs, Z_NO_FLUSH);
        left_in = zs.avail_in;
        left_out = zs.avail_out;
        if (result == Z_BUF_ERROR) result = Z_OK;  // no progress: more input is needed
        if (result != Z_OK && result != Z_STREAM_END)
            why = say_why("corrupt", zs.msg ? zs.msg : zError(result));
        result = result == Z_STREAM_END ? 1 : result == Z_OK ? 0 : -1;
    } else {
        bs.next_in = reinterpret_cast<char*>(packed + packed_pos);
        bs.avail_in = static_cast<unsigned>(avail);
        bs.next_out = out;
        bs.avail_out = static_cast<unsigned>(room);
        result = BZ2_bzDecompress(&bs);
        left_in = bs.avail_in;
        left_out = bs.avail_out;
        if (result != BZ_OK && result != BZ_STREAM_END) why = say_why("corrupt", bzip2_detail(result));
        result = result == BZ_STREAM_END ? 1 : result == BZ_OK ? 0 : -1;
    }
    packed_pos += avail - left_in;
    out += room - left_out;
    room = left_out;
    return result;
}

}  // namespace

bool sniff(const char* head, std::size_t size, Format& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(head);
    for (Format candidate : {Format::gzip, Format::bzip2})
        if (begins_stream(p, size, candidate)) {
            f = candidate;
            return true;
        }
    return false;
}

bool start(Format f, int fd, const char* head, std::size_t size, const char*& why) {
    format = f;
    input = fd;
    std::memcpy(packed, head, size);
    packed_pos = 0;
    packed_end = size;
    packed_eof = false;
    return start_stream(why);
}

Fill fill(char* out, std::size_t cap, std::size_t& got, const char*& why) {
    char* const first = out;
    std::size_t room = cap;
    Fill outcome = Fill::more;
    while (room > 0) {
        if (packed_pos == packed_end && !packed_eof && !read_packed(why)) {
            why = say_why("unreadable", why);
            outcome = Fill::failed;
            break;
        }
        const int result = decode(out, room, why);
        if (result < 0) {
            outcome = Fill::failed;
            break;
        }
        if (result == 1) {
            // Another member or stream may follow; anything else is ignored.
            end_stream();
            if (!have_packed(4, why)) {
                why = say_why("unreadable", why);
                outcome = Fill::failed;
                break;
            }
            if (!begins_stream(packed + packed_pos, packed_end - packed_pos, format)) {
                outcome = Fill::end;
                break;
            }
            if (!start_stream(why)) {
                outcome = Fill::failed;
                break;
            }
            continue;
        }
        // The decoder stops short of filling the buffer only when it has
        // used all the input: at the end of the file the stream is cut off.
        if (room > 0 && packed_pos == packed_end && packed_eof) {
            why = say_why("truncated", "unexpected end of file");
            outcome = Fill::failed;
            break;
        }
    }
    got = static_cast<std::size_t>(out - first);
    return outcome;
}

void stop() {
    end_stream();
    input = -1;
}

}  // namespace lpstage::decompress
