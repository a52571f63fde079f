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

const char* name_of(Format f) { return f == Format::gzip ? "gzip" : "bzip2"; }

const char* say_why(Decoder& d, const char* kind, const char* detail) {
    std::snprintf(d.reason, sizeof d.reason, "%s %s data: %s", kind, name_of(d.format), detail);
    return d.reason;
}

// Reads more compressed bytes behind those not yet used; false on a read
// error. At the end of the file it sets packed_eof.
bool read_packed(Decoder& d, const char*& why) {
    if (d.packed_pos > 0) {
        std::memmove(d.packed, d.packed + d.packed_pos, d.packed_end - d.packed_pos);
        d.packed_end -= d.packed_pos;
        d.packed_pos = 0;
    }
    while (d.packed_end < packed_size) {
        const ssize_t got = ::read(d.input, d.packed + d.packed_end, packed_size - d.packed_end);
        if (got > 0) {
            d.packed_end += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            d.packed_eof = true;
            return true;
        }
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Makes at least n unused bytes available, unless the file ends first.
bool have_packed(Decoder& d, std::size_t n, const char*& why) {
    while (d.packed_end - d.packed_pos < n && !d.packed_eof)
        if (!read_packed(d, why)) return false;
    return true;
}

bool begins_stream(const unsigned char* p, std::size_t size, Format f) {
    if (f == Format::gzip) return size >= 2 && p[0] == 0x1F && p[1] == 0x8B;
    return size >= 4 && p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' && p[3] <= '9';
}

bool start_stream(Decoder& d, const char*& why) {
    int result;
    if (d.format == Format::gzip) {
        d.zs = z_stream{};
        result = inflateInit2(&d.zs, 16 + MAX_WBITS);  // gzip wrapper only
    } else {
        d.bs = bz_stream{};
        result = BZ2_bzDecompressInit(&d.bs, 0, 0);
    }
    if (result != 0) {  // Z_OK and BZ_OK are both 0
        why = say_why(d, "cannot decode", "out of memory");
        return false;
    }
    d.running = true;
    return true;
}

void end_stream(Decoder& d) {
    if (!d.running) return;
    if (d.format == Format::gzip) inflateEnd(&d.zs);
    else BZ2_bzDecompressEnd(&d.bs);
    d.running = false;
}

const char* bzip2_detail(int result) {
    switch (result) {
    case BZ_DATA_ERROR: return "BZ_DATA_ERROR (a data integrity error)";
    case BZ_DATA_ERROR_MAGIC: return "BZ_DATA_ERROR_MAGIC (not a bzip2 stream)";
    case BZ_MEM_ERROR: return "BZ_MEM_ERROR (out of memory)";
    default: return "BZ_PARAM_ERROR or another fault of libbz2";
    }
}

// One call of the stream's decoder over d.packed[d.packed_pos..packed_end) into
// out. Answers 1 at the end of the stream, 0 when it went on (or could not
// move for want of d.input), -1 on a fault with why set.
int decode(Decoder& d, char*& out, std::size_t& room, const char*& why) {
    const std::size_t avail = d.packed_end - d.packed_pos;
    int result;
    std::size_t left_in, left_out;
    if (d.format == Format::gzip) {
        d.zs.next_in = d.packed + d.packed_pos;
        d.zs.avail_in = static_cast<uInt>(avail);
        d.zs.next_out = reinterpret_cast<Bytef*>(out);
        d.zs.avail_out = static_cast<uInt>(room);
        result = inflate(&d.zs, Z_NO_FLUSH);
        left_in = d.zs.avail_in;
        left_out = d.zs.avail_out;
        if (result == Z_BUF_ERROR) result = Z_OK;  // no progress: more d.input is needed
        if (result != Z_OK && result != Z_STREAM_END)
            why = say_why(d, "corrupt", d.zs.msg ? d.zs.msg : zError(result));
        result = result == Z_STREAM_END ? 1 : result == Z_OK ? 0 : -1;
    } else {
        d.bs.next_in = reinterpret_cast<char*>(d.packed + d.packed_pos);
        d.bs.avail_in = static_cast<unsigned>(avail);
        d.bs.next_out = out;
        d.bs.avail_out = static_cast<unsigned>(room);
        result = BZ2_bzDecompress(&d.bs);
        left_in = d.bs.avail_in;
        left_out = d.bs.avail_out;
        if (result != BZ_OK && result != BZ_STREAM_END) why = say_why(d, "corrupt", bzip2_detail(result));
        result = result == BZ_STREAM_END ? 1 : result == BZ_OK ? 0 : -1;
    }
    d.packed_pos += avail - left_in;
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

bool start(Decoder& d, Format f, int fd, const char* head, std::size_t size, const char*& why) {
    d.format = f;
    d.input = fd;
    std::memcpy(d.packed, head, size);
    d.packed_pos = 0;
    d.packed_end = size;
    d.packed_eof = false;
    return start_stream(d, why);
}

Fill fill(Decoder& d, char* out, std::size_t cap, std::size_t& got, const char*& why) {
    char* const first = out;
    std::size_t room = cap;
    Fill outcome = Fill::more;
    while (room > 0) {
        if (d.packed_pos == d.packed_end && !d.packed_eof && !read_packed(d, why)) {
            why = say_why(d, "unreadable", why);
            outcome = Fill::failed;
            break;
        }
        const int result = decode(d, out, room, why);
        if (result < 0) {
            outcome = Fill::failed;
            break;
        }
        if (result == 1) {
            // Another member or stream may follow; anything else is ignored.
            end_stream(d);
            if (!have_packed(d, 4, why)) {
                why = say_why(d, "unreadable", why);
                outcome = Fill::failed;
                break;
            }
            if (!begins_stream(d.packed + d.packed_pos, d.packed_end - d.packed_pos, d.format)) {
                outcome = Fill::end;
                break;
            }
            if (!start_stream(d, why)) {
                outcome = Fill::failed;
                break;
            }
            continue;
        }
        // The decoder stops short of filling the buffer only when it has
        // used all the d.input: at the end of the file the stream is cut off.
        if (room > 0 && d.packed_pos == d.packed_end && d.packed_eof) {
            why = say_why(d, "truncated", "unexpected end of file");
            outcome = Fill::failed;
            break;
        }
    }
    got = static_cast<std::size_t>(out - first);
    return outcome;
}

void stop(Decoder& d) {
    end_stream(d);
    d.input = -1;
}

}  // namespace lpstage::decompress
