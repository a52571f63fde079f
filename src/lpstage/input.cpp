/*
 * Hands out the text of an open file block by block, whether the bytes are stored plain or
 * compressed. Opening or rewinding reads a few head bytes, picks the plain or compressed path and,
 * for the latter, starts a decoder and tries to give it a thread. That thread and the reader walk
 * the same two slots in the same alternating order, coordinated by one counter, a mutex and a
 * condition variable. Stopping joins the thread before the decoders, the file offset or the
 * descriptor are touched, so closing, reopening and rewinding all stop it first.
 */
#include "lpstage/input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "lpstage/parts.h"

namespace lpstage {

namespace {

using Slot = Input::Slot;

// Runs without the lock: a slot being filled is not yet counted in published, so the reader leaves
// it alone. With no decoding thread, the reader calls this itself.
void fill_slot(Input& in, int k) {
    Slot& slot = in.slots[k];
    const char* why = "";
    const decompress::Fill fill =
        in.block_decoder ? bzip2_blocks::fill(*in.block_decoder, in.blocks[k], block_size, slot.size, why)
                         : decompress::fill(in.decoder, in.blocks[k], block_size, slot.size, why);
    slot.state = fill == decompress::Fill::more  ? BlockRead::ok
                 : fill == decompress::Fill::end ? BlockRead::end
                                                 : BlockRead::failed;
    // strncpy writes no terminator when the reason fills the room it is given, so the last byte is
    // set by hand.
    std::strncpy(slot.why, why, sizeof slot.why - 1);
    slot.why[sizeof slot.why - 1] = '\0';
}

// Fills slots 0, 1, 0, 1 and so on. While the reader holds slot 0 and slot 1 is ready, published
// is 2 and the thread sleeps; the release of slot 0 drops it to 1, and slot 0 is filled again.
void decode_ahead(Input& in) {
    for (int k = 0;; k ^= 1) {
        {
            std::unique_lock<std::mutex> lock(in.guard);
            in.changed.wait(lock, [&in] { return in.published < 2 || in.stopping; });
            if (in.stopping) return;
        }
        fill_slot(in, k);
        {
            std::lock_guard<std::mutex> lock(in.guard);
            ++in.published;
        }
        in.changed.notify_all();
        // The slot that carries the end or a failure is the last one published; the reader marks
        // itself finished on taking it and waits for no other.
        if (in.slots[k].state != BlockRead::ok) return;
    }
}

BlockRead next_plain(Input& in, const char*& data, std::size_t& size, const char*& why) {
    if (in.first_pending) {
        in.first_pending = false;
        if (in.first_errno != 0) {
            why = std::strerror(in.first_errno);
            return BlockRead::failed;
        }
        if (in.first_size > 0) {
            data = in.blocks[0];
            size = in.first_size;
            return BlockRead::ok;
        }
        in.plain_end = true;
    }
    if (in.plain_end) return BlockRead::end;
    for (;;) {
        const ssize_t got = ::read(in.fd, in.blocks[0], block_size);
        // A short read is a valid block, as from a pipe; only a read of zero bytes ends the file.
        if (got > 0) {
            data = in.blocks[0];
            size = static_cast<std::size_t>(got);
            return BlockRead::ok;
        }
        if (got == 0) {
            in.plain_end = true;
            return BlockRead::end;
        }
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        return BlockRead::failed;
    }
}

constexpr std::chrono::milliseconds interrupt_poll{50};

bool host_interrupted(const Input& in) {
    return in.host && in.host->interrupted && in.host->interrupted(in.host->context);
}

BlockRead next_compressed(Input& in, const char*& data, std::size_t& size, const char*& why) {
    why = in.final_why;
    if (in.finished) return in.final_state;
    const int k = in.next_slot;
    if (in.threaded) {
        std::unique_lock<std::mutex> lock(in.guard);
        // The block given out by the previous call is released here, so its text stays intact
        // until the caller asks for the next one.
        if (in.holding) {
            --in.published;
            in.holding = false;
            in.changed.notify_all();
        }
        // A block can take long (a bzip2 file handed back to the decoder of
        // one thread decodes its stream again up to where it was): the host
        // is asked meanwhile whether the user wants the reading to stop.
        while (!in.changed.wait_for(lock, interrupt_poll, [&in] { return in.published > 0; })) {
            // The host is called without the lock, so the decoder can publish meanwhile. After an
            // interrupt next_slot is unchanged and holding is already false, so a later call waits
            // for the same slot and releases nothing twice.
            lock.unlock();
            if (host_interrupted(in)) return BlockRead::interrupted;
            lock.lock();
        }
    } else {
        fill_slot(in, k);
    }
    in.holding = true;
    in.next_slot ^= 1;
    const Slot& slot = in.slots[k];
    // The last slot may still carry text: with 300 bytes and state end, this call answers ok with
    // the 300 bytes and the next one answers end from final_state.
    if (slot.state != BlockRead::ok) {
        in.finished = true;
        in.final_state = slot.state;
        std::memcpy(in.final_why, slot.why, sizeof in.final_why);
    }
    if (slot.size > 0) {
        data = in.blocks[k];
        size = slot.size;
        return BlockRead::ok;
    }
    return in.final_state;
}

// Reads the first bytes, enough to tell the kind of file; errors wait for
// the first next_block, as any later read error would.
void read_head(Input& in) {
    in.first_size = 0;
    in.first_errno = 0;
    // One read may give fewer than the four bytes wanted, so it repeats until they are there, the
    // file ends or an error is kept.
    while (in.first_size < 4) {
        const ssize_t got = ::read(in.fd, in.blocks[0] + in.first_size, block_size - in.first_size);
        if (got > 0) {
            in.first_size += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) in.first_errno = errno;
        break;
    }
}

void tell_progress(Input& in) {
    if (in.fd < 0) return;
    // For compressed input this is a position in the compressed file, not in the text. A pipe
    // cannot seek and reports 0.
    const off_t at = ::lseek(in.fd, 0, SEEK_CUR);
    report_progress(in, at < 0 ? 0 : static_cast<std::uint64_t>(at));
}

// Stops the decoding thread and frees the decoder; the file stays open.
void stop_decoding(Input& in) {
    if (in.threaded) {
        if (in.block_decoder) bzip2_blocks::abandon(*in.block_decoder);
        {
            // Setting stopping under the lock keeps the thread from testing it, missing the
            // notification and then sleeping for good, which would hang the join.
            std::lock_guard<std::mutex> lock(in.guard);
            in.stopping = true;
        }
        in.changed.notify_all();
        in.decoding.join();
        in.threaded = false;
    }
    if (in.block_decoder) bzip2_blocks::stop(*in.block_decoder);
    in.block_decoder.reset();
    if (in.compressed) decompress::stop(in.decoder);
    in.compressed = false;
}

// More workers than cores would decode no faster, and each holds its
// block's state.
unsigned block_workers(const Input& in) {
    return std::min(in.threads, static_cast<unsigned>(allowed_cores()));
}

// A bzip2 file's blocks pay for threads of their own from two blocks on;
// decoding them again after a doubt needs a file that can be read again.
constexpr off_t block_threads_bytes = 1 << 20;

bool wants_block_threads(const Input& in) {
    // With several workers, a regular bzip2 file of 1048576 bytes qualifies and one of 1048575
    // only when the thread count was asked for.
    return block_workers(in) > 1 && input_is_regular(in) &&
           (in.threads_explicit || in.opened.st_size >= block_threads_bytes);
}

// Reads the head of the open file and starts what its kind needs.
void start_text(Input& in) {
    read_head(in);
    decompress::Format format;
    in.compressed = in.first_errno == 0 && decompress::sniff(in.blocks[0], in.first_size, format);
    in.plain_end = false;
    // Plain text hands the head out as its first block; a compressed file passes the same bytes to
    // its decoder, since the file offset is already beyond them.
    in.first_pending = !in.compressed;
    if (!in.compressed) return;

    in.published = 0;
    in.stopping = in.holding = in.finished = false;
    in.next_slot = 0;
    const char* start_why = "";
    if (format == decompress::Format::bzip2 && wants_block_threads(in)) {
        in.block_decoder.reset(new (std::nothrow) bzip2_blocks::Decoder);
        // If the block decoder cannot be allocated or started, the single-stream decoder below
        // takes over with the same head bytes.
        if (in.block_decoder &&
            !bzip2_blocks::start(*in.block_decoder, in.fd, in.blocks[0], in.first_size, block_workers(in))) {
            bzip2_blocks::stop(*in.block_decoder);
            in.block_decoder.reset();
        }
    }
    if (!in.block_decoder &&
        !decompress::start(in.decoder, format, in.fd, in.blocks[0], in.first_size, start_why)) {
        // The first next_block reports it, like any fault of the stream.
        in.finished = true;
        in.final_state = BlockRead::failed;
        std::strncpy(in.final_why, start_why, sizeof in.final_why - 1);
        in.final_why[sizeof in.final_why - 1] = '\0';
        return;
    }
    try {
        // Started last, once the shared state is reset and a decoder is ready. The thread keeps a
        // reference to the Input, which must stay in place until the join.
        in.decoding = std::thread([&in] { decode_ahead(in); });
        in.threaded = true;
    } catch (const std::system_error&) {
        in.threaded = false;  // then the reader decodes each block itself
    } catch (const std::bad_alloc&) {
        in.threaded = false;  // the thread's own state: as for no thread at all
    }
}

}  // namespace

bool input_is_regular(const Input& in) { return in.opened_known && S_ISREG(in.opened.st_mode); }

void report_progress(const Input& in, std::uint64_t at) {
    if (in.host && in.host->progress)
        in.host->progress(in.host->context, at,
                          input_is_regular(in) ? static_cast<std::uint64_t>(in.opened.st_size) : 0);
}

FileIdentity input_identity(const Input& in) {
    if (!in.opened_known) return {};
    return {true, static_cast<std::uint64_t>(in.opened.st_dev), static_cast<std::uint64_t>(in.opened.st_ino)};
}

bool open_blocks(Input& in, const char* name, const char*& why) {
    close_blocks(in);
    in.opened_known = false;
    in.fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    in.opened_known = ::fstat(in.fd, &in.opened) == 0;
    if (in.opened_known && S_ISDIR(in.opened.st_mode)) {
        why = "it is a folder";
        close_blocks(in);
        return false;
    }
    start_text(in);
    return true;
}

bool rewind_blocks(Input& in, const char*& why) {
    // The decoder must be stopped before the seek, as it works on the same descriptor.
    stop_decoding(in);
    if (!input_is_regular(in) || ::lseek(in.fd, 0, SEEK_SET) != 0) {
        why = input_is_regular(in) ? std::strerror(errno) : "it is no regular file";
        return false;
    }
    start_text(in);
    return true;
}

BlockRead next_block(Input& in, const char*& data, std::size_t& size, const char*& why) {
    tell_progress(in);
    return in.compressed ? next_compressed(in, data, size, why) : next_plain(in, data, size, why);
}

BlockRead finish_blocks(Input& in, const char*& why) {
    if (!in.compressed) return BlockRead::ok;
    const char* data;
    std::size_t size;
    BlockRead state;
    // The remaining text is decoded and dropped; a failure or an interrupt is passed on.
    while ((state = next_compressed(in, data, size, why)) == BlockRead::ok) {}
    return state == BlockRead::end ? BlockRead::ok : state;
}

Input::~Input() { close_blocks(*this); }

void close_blocks(Input& in) {
    stop_decoding(in);
    if (in.fd >= 0) ::close(in.fd);
    // Makes a second close harmless, as when the destructor follows an explicit one.
    in.fd = -1;
}

}  // namespace lpstage
