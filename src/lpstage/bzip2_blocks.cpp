#include "lpstage/bzip2_blocks.h"

#include <bzlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

namespace lpstage::bzip2_blocks {

namespace {

constexpr std::uint64_t block_magic = 0x314159265359;  // the digits of pi
constexpr std::uint64_t end_magic = 0x177245385090;    // those of the square root of pi

// For each byte value, the bit shifts s (0..7) at which a magic begun s
// bits into the byte before puts that value here: the second byte of a
// magic is fixed by the magic's offset, so one look-up a byte finds the few
// places worth a full compare.
constexpr std::array<unsigned char, 256> second_bytes = [] {
    std::array<unsigned char, 256> shifts{};
    for (unsigned s = 0; s < 8; ++s)
        for (std::uint64_t magic : {block_magic, end_magic}) shifts[(magic >> (32 + s)) & 0xFF] |= 1u << s;
    return shifts;
}();

// A block of level L holds at most L·100,000 bytes before its last
// run-length stage, which may make up to 51 times as many; MPS text comes
// nowhere near 8 times. A block past that goes to the serial decoder,
// which bounds what the jobs in flight may hold.
std::size_t most_text(unsigned char level) { return std::size_t{800000} * (level - '0'); }

// The compressed size past which a block is taken for no block: bzip2's
// own output of random bytes grows by less than a percent. Hand-made codes
// may run longer; such a block merely goes to the serial decoder.
std::uint64_t most_packed_bits(unsigned char level) {
    return (std::uint64_t{125000} * (level - '0') + 65536) * 8;
}

constexpr std::size_t read_piece = 1 << 20;

// A block packed smaller than this is decoded on the decoding thread
// itself: handing it to a worker would cost more than its decoding, and a
// file of many tiny blocks or streams would take many times as long.
constexpr std::size_t inline_bytes = 4096;

// The serial decoder's text skipped after a doubt goes here, a piece at a
// time, with a look at `abandoned` between pieces.
constexpr std::size_t skip_piece = 1 << 18;

std::uint64_t held_end(const Decoder& d) { return d.window_at + d.window_end; }

// Makes the file's bytes up to byte `end` (exclusive) held, keeping those
// from byte `keep` on; false when the file ends first or cannot be read.
bool have(Decoder& d, std::uint64_t keep, std::uint64_t end) {
    while (held_end(d) < end) {
        if (d.input_eof) return false;
        if (d.window_end == d.window.size()) {
            const std::size_t drop = static_cast<std::size_t>(keep - d.window_at);
            if (drop > 0) {
                std::memmove(d.window.data(), d.window.data() + drop, d.window_end - drop);
                d.window_end -= drop;
                d.window_at = keep;
            } else {
                d.window.resize(d.window.size() * 2);
            }
        }
        const std::size_t room = std::min(d.window.size() - d.window_end, read_piece);
        const ssize_t got = ::read(d.input, d.window.data() + d.window_end, room);
        if (got > 0) d.window_end += static_cast<std::size_t>(got);
        else if (got == 0) d.input_eof = true;
        else if (errno != EINTR) return false;
    }
    return true;
}

// The `count` (at most 56) bits from bit `bit` of the file on, held, as a
// number; bits past the held bytes read as zeros.
std::uint64_t bits_at(const Decoder& d, std::uint64_t bit, unsigned count) {
    const std::size_t first = static_cast<std::size_t>(bit / 8 - d.window_at);
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < 8; ++k)
        word = word << 8 | (first + k < d.window_end ? d.window[first + k] : 0);
    return (word << (bit % 8)) >> (64 - count);
}

// Finds the first block or end magic at a bit offset from `from` on and
// below `limit`, keeping the bytes from `keep` on; false when there is none
// (the file ends first, or cannot be read).
bool find_magic(Decoder& d, std::uint64_t keep, std::uint64_t from, std::uint64_t limit, std::uint64_t& at,
                bool& is_end) {
    std::uint64_t byte = from / 8;
    for (;;) {
        // Every shift of byte i can be compared while bytes i..i+7 are held.
        for (; byte + 8 <= held_end(d) && byte * 8 < limit; ++byte) {
            unsigned shifts = second_bytes[d.window[static_cast<std::size_t>(byte + 1 - d.window_at)]];
            for (; shifts != 0; shifts &= shifts - 1) {
                const std::uint64_t bit = byte * 8 + static_cast<unsigned>(__builtin_ctz(shifts));
                if (bit < from) continue;
                const std::uint64_t magic = bits_at(d, bit, 48);
                if (magic == block_magic || magic == end_magic) {
                    at = bit;
                    is_end = magic == end_magic;
                    return true;
                }
            }
        }
        if (byte * 8 >= limit) return false;
        if (!have(d, keep, held_end(d) + 1)) {
            // The last bytes of the file: only whole magics count.
            for (std::uint64_t bit = std::max(from, byte * 8); bit + 48 <= held_end(d) * 8; ++bit) {
                const std::uint64_t magic = bits_at(d, bit, 48);
                if (magic == block_magic || magic == end_magic) {
                    at = bit;
                    is_end = magic == end_magic;
                    return true;
                }
            }
            return false;
        }
    }
}

// Bits written one after the other into bytes, the first at the top.
struct BitSink {
    unsigned char* out;
    unsigned pending = 0, count = 0;
    void put(std::uint64_t value, unsigned bits) {
        while (bits-- > 0) {
            pending = pending << 1 | static_cast<unsigned>(value >> bits & 1);
            if (++count == 8) {
                *out++ = static_cast<unsigned char>(pending);
                pending = count = 0;
            }
        }
    }
    void flush() {
        if (count > 0) *out++ = static_cast<unsigned char>(pending << (8 - count));
        count = 0;
    }
};

// The block of bits [first, end) as a stream of its own: the header, the
// block, the end magic and, for the stream's combined CRC, the block's CRC,
// which is what a stream of one block holds.
void wrap_block(const Decoder& d, Job& job, std::uint64_t first, std::uint64_t end, std::uint32_t crc) {
    const std::uint64_t bits = end - first;
    const std::size_t whole = static_cast<std::size_t>(bits / 8);
    const unsigned rest = static_cast<unsigned>(bits % 8);
    job.packed.resize(4 + whole + (rest + 48 + 32 + 7) / 8);
    unsigned char* out = job.packed.data();
    out[0] = 'B', out[1] = 'Z', out[2] = 'h', out[3] = d.level;
    const unsigned char* in = d.window.data() + (first / 8 - d.window_at);
    const unsigned shift = static_cast<unsigned>(first % 8);
    if (shift == 0) std::memcpy(out + 4, in, whole);
    else
        for (std::size_t k = 0; k < whole; ++k)
            out[4 + k] = static_cast<unsigned char>(in[k] << shift | in[k + 1] >> (8 - shift));
    BitSink sink{out + 4 + whole};
    if (rest > 0) sink.put(bits_at(d, first + whole * 8, rest), rest);
    sink.put(end_magic, 48);
    sink.put(crc, 32);
    sink.flush();
}

// Fills `job` with what comes next in the file: a block, the end, or a
// doubt for the serial decoder.
void scan_next(Decoder& d, Job& job) {
    job.kind = JobKind::doubt;
    job.stream_at = d.stream_at;
    job.size = job.taken = 0;
    for (;;) {
        switch (d.scan) {
        case Scan::header: {
            // "BZh", the level, then a block's magic or, in an empty stream,
            // the end magic and a combined CRC of 0. The level digit is
            // 1-9: the sniff of the file and the check after each stream
            // let no other begin a stream.
            const std::uint64_t at = d.stream_at;
            if (!have(d, at, at + 10)) break;
            d.level = d.window[static_cast<std::size_t>(at + 3 - d.window_at)];
            d.combined = 0;
            const std::uint64_t magic = bits_at(d, at * 8 + 32, 48);
            if (magic == block_magic) {
                d.block_bit = at * 8 + 32;
                d.scan = Scan::block;
                continue;
            }
            if (magic != end_magic || !have(d, at, at + 14) || bits_at(d, at * 8 + 80, 32) != 0) break;
            d.block_bit = at * 8 + 32;  // where the end magic stands
            d.scan = Scan::after_stream;
            continue;
        }
        case Scan::block: {
            const std::uint64_t first = d.block_bit, keep = first / 8;
            std::uint64_t next;
            bool is_end;
            if (!have(d, keep, (first + 80) / 8 + 1) ||
                !find_magic(d, keep, first + 48, first + most_packed_bits(d.level), next, is_end))
                break;
            const auto crc = static_cast<std::uint32_t>(bits_at(d, first + 48, 32));
            d.combined = (d.combined << 1 | d.combined >> 31) ^ crc;
            wrap_block(d, job, first, next, crc);
            job.kind = JobKind::block;
            d.block_bit = next;
            if (is_end) {
                // The stream's combined CRC follows its end magic; a wrong
                // one is for the serial decoder to report, after this block.
                const bool sound =
                    have(d, keep, (next + 80 + 7) / 8) && bits_at(d, next + 48, 32) == d.combined;
                d.scan = sound ? Scan::after_stream : Scan::doubt;
            }
            return;
        }
        case Scan::after_stream: {
            // The stream ends at the byte after its CRC; another may begin
            // there, as the serial decoder sees it, or the file ends.
            const std::uint64_t at = (d.block_bit + 80 + 7) / 8;
            const bool more = have(d, at, at + 4);
            const std::size_t k = static_cast<std::size_t>(at - d.window_at);
            if (!more && !d.input_eof) break;  // unreadable: the serial decoder reports it
            if (!more || d.window[k] != 'B' || d.window[k + 1] != 'Z' || d.window[k + 2] != 'h' ||
                d.window[k + 3] < '1' || d.window[k + 3] > '9') {
                job.kind = JobKind::end;
                d.scan = Scan::over;
                return;
            }
            d.stream_at = job.stream_at = at;
            d.scan = Scan::header;
            continue;
        }
        case Scan::doubt:
        case Scan::over: break;
        }
        d.scan = Scan::over;
        return;
    }
}

// Makes the job's text room for `room` bytes, keeping what it holds.
void grow_text(Job& job, std::size_t room) {
    std::unique_ptr<char[]> text(new char[room]);
    if (job.size > 0) std::memcpy(text.get(), job.text.get(), job.size);
    job.text = std::move(text);
    job.room = room;
}

// Decodes a wrapped block into its text: decoded when the stream ended
// sound (its CRC checked by libbz2) within the room a block may take.
void decode_job(Job& job) {
    job.decoded = false;
    job.size = 0;
    bz_stream bs{};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return;
    const std::size_t most = most_text(job.packed[3]);
    try {
        // MPS text packs six to eight times: one room, seldom grown.
        if (job.room < std::min(most, job.packed.size() * 8))
            grow_text(job, std::min(most, job.packed.size() * 8));
        bs.next_in = reinterpret_cast<char*>(job.packed.data());
        bs.avail_in = static_cast<unsigned>(job.packed.size());
        for (;;) {
            if (job.size == job.room) {
                if (job.size >= most) break;
                grow_text(job, std::min(most, job.room * 2));
            }
            bs.next_out = job.text.get() + job.size;
            bs.avail_out = static_cast<unsigned>(job.room - job.size);
            const unsigned in_before = bs.avail_in, out_before = bs.avail_out;
            const int result = BZ2_bzDecompress(&bs);
            job.size = job.room - bs.avail_out;
            if (result == BZ_STREAM_END) {
                job.decoded = bs.avail_in == 0;
                break;
            }
            if (result != BZ_OK || (bs.avail_in == in_before && bs.avail_out == out_before)) break;
        }
    } catch (const std::bad_alloc&) {
        job.decoded = false;
    }
    BZ2_bzDecompressEnd(&bs);
}

void work(Decoder& d) {
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> lock(d.guard);
            // Jobs before `consumed` are gone, their slots perhaps taken by
            // later ones: a worker passed over them, decoded as they were.
            d.work.wait(lock, [&d] { return d.stopping || std::max(d.claimed, d.consumed) < d.queued; });
            if (d.stopping) return;
            d.claimed = std::max(d.claimed, d.consumed);
            job = &d.jobs[d.claimed++ % d.jobs.size()];
            if (job->kind != JobKind::block || job->done) continue;  // the end, a doubt, or decoded already
        }
        decode_job(*job);
        {
            std::lock_guard<std::mutex> lock(d.guard);
            job->done = true;
        }
        d.finished.notify_all();
    }
}

void stop_workers(Decoder& d) {
    {
        std::lock_guard<std::mutex> lock(d.guard);
        d.stopping = true;
    }
    d.work.notify_all();
    for (std::thread& worker : d.workers) worker.join();
    d.workers.clear();
}

// Queues what the scan finds while the ring has room.
void top_up(Decoder& d) {
    while (d.scan != Scan::over && d.queued - d.consumed < d.jobs.size()) {
        Job& job = d.jobs[d.queued % d.jobs.size()];
        try {
            scan_next(d, job);
        } catch (const std::bad_alloc&) {
            job.kind = JobKind::doubt;
            d.scan = Scan::over;
        }
        const bool small = job.kind == JobKind::block && job.packed.size() < inline_bytes;
        if (small) decode_job(job);
        const bool for_worker = job.kind == JobKind::block && !small;
        {
            std::lock_guard<std::mutex> lock(d.guard);
            job.done = !for_worker;
            ++d.queued;
        }
        if (for_worker) d.work.notify_one();  // the others a worker passes over when it next wakes
    }
}

const char* say(Decoder& d, const char* kind, const char* detail) {
    std::snprintf(d.reason, sizeof d.reason, "%s bzip2 data: %s", kind, detail);
    return d.reason;
}

// Hands the rest to the serial decoder, from the first byte of the stream
// being given out.
bool fall_back(Decoder& d, const char*& why) {
    stop_workers(d);
    d.fell_back = true;
    d.fell_back_at = d.given_stream;
    std::unique_ptr<decompress::Decoder> serial(new (std::nothrow) decompress::Decoder);
    d.skipped.reset(new (std::nothrow) char[skip_piece]);
    if (!serial || !d.skipped) {
        why = say(d, "cannot decode", "out of memory");
        return false;
    }
    if (::lseek(d.input, static_cast<off_t>(d.given_stream), SEEK_SET) < 0) {
        why = say(d, "unreadable", std::strerror(errno));
        return false;
    }
    const char none = 0;
    if (!decompress::start(*serial, decompress::Format::bzip2, d.input, &none, 0, why)) {
        why = say(d, "cannot decode", "out of memory");  // the reason lay in `serial`, freed here
        return false;
    }
    d.serial = std::move(serial);
    d.skip = d.given;
    std::vector<Job>().swap(d.jobs);
    std::vector<unsigned char>().swap(d.window);
    return true;
}

// The serial decoder's text after what was given already.
decompress::Fill fill_serial(Decoder& d, char* out, std::size_t cap, std::size_t& got, const char*& why) {
    got = 0;
    while (d.skip > 0) {
        if (d.abandoned) {
            why = say(d, "unread", "the reading ended");
            return decompress::Fill::failed;
        }
        std::size_t skipped = 0;
        const decompress::Fill fill = decompress::fill(
            *d.serial, d.skipped.get(), static_cast<std::size_t>(std::min<std::uint64_t>(d.skip, skip_piece)),
            skipped, why);
        d.skip -= skipped;
        if (fill != decompress::Fill::more) return fill;
    }
    return decompress::fill(*d.serial, out, cap, got, why);
}

}  // namespace

bool start(Decoder& d, int fd, const char* head, std::size_t size, unsigned threads) {
    d.input = fd;
    try {
        d.window.assign(std::max<std::size_t>(size, 2 * read_piece), 0);
        std::memcpy(d.window.data(), head, size);
        d.window_at = 0;
        d.window_end = size;
        d.jobs.resize(threads + 2);
        for (unsigned k = 0; k < threads; ++k) d.workers.emplace_back(work, std::ref(d));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
    return !d.workers.empty();
}

decompress::Fill fill(Decoder& d, char* out, std::size_t cap, std::size_t& got, const char*& why) {
    got = 0;
    while (got < cap && !d.serial) {
        top_up(d);
        if (d.consumed == d.queued) {  // never: the last job queued is the end or a doubt
            if (!fall_back(d, why)) return decompress::Fill::failed;
            break;
        }
        Job& job = d.jobs[d.consumed % d.jobs.size()];
        {
            std::unique_lock<std::mutex> lock(d.guard);
            d.finished.wait(lock, [&d, &job] { return job.done || d.abandoned; });
        }
        if (d.abandoned) {
            why = say(d, "unread", "the reading ended");
            return decompress::Fill::failed;
        }
        if (job.kind == JobKind::end) return decompress::Fill::end;
        if (job.stream_at != d.given_stream) {
            d.given_stream = job.stream_at;
            d.given = 0;
        }
        if (job.kind == JobKind::doubt || !job.decoded) {
            if (!fall_back(d, why)) return decompress::Fill::failed;
            break;
        }
        const std::size_t n = std::min(cap - got, job.size - job.taken);
        std::memcpy(out + got, job.text.get() + job.taken, n);
        got += n;
        job.taken += n;
        d.given += n;
        if (job.taken == job.size) {
            std::lock_guard<std::mutex> lock(d.guard);
            ++d.consumed;
            ++d.blocks_given;
        }
    }
    if (!d.serial) return decompress::Fill::more;
    std::size_t more = 0;
    const decompress::Fill fill = fill_serial(d, out + got, cap - got, more, why);
    got += more;
    return fill;
}

void abandon(Decoder& d) {
    {
        std::lock_guard<std::mutex> lock(d.guard);
        d.abandoned = true;
    }
    d.finished.notify_all();
}

void stop(Decoder& d) {
    stop_workers(d);
    if (d.serial) decompress::stop(*d.serial);
    d.serial.reset();
    d.jobs.clear();
    d.window.clear();
    d.input = -1;
}

}  // namespace lpstage::bzip2_blocks
