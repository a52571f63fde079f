#include "lpstage/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "lpstage/decompress.h"

namespace lpstage {

namespace {

constexpr std::size_t block_size = 1 << 20;

// Two blocks: a plain file uses the first only; a compressed one both, the
// reader reading one while the decoder fills the other.
char blocks[2][block_size];
int input = -1;
bool compressed = false;

// A plain file: the first block, read at the open to see the file's kind,
// is handed out by the first next_block.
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
Slot slots[2];
std::mutex guard;
std::condition_variable changed;
int published = 0;  // slots filled and not yet released by the reader
bool stopping = false;
std::thread decoder;
bool threaded = false;

// The reader's side.
int next_slot = 0;
bool holding = false;
bool finished = false;  // the last slot has been taken
BlockRead final_state = BlockRead::end;
char final_why[200];

void fill_slot(int k) {
    Slot& slot = slots[k];
    const char* why = "";
    const decompress::Fill fill = decompress::fill(blocks[k], block_size, slot.size, why);
    slot.state = fill == decompress::Fill::more  ? BlockRead::ok
                 : fill == decompress::Fill::end ? BlockRead::end
                                                 : BlockRead::failed;
    std::strncpy(slot.why, why, sizeof slot.why - 1);
    slot.why[sizeof slot.why - 1] = '\0';
}

void decode_ahead() {
    for (int k = 0;; k ^= 1) {
        {
            std::unique_lock<std::mutex> lock(guard);
            changed.wait(lock, [] { return published < 2 || stopping; });
            if (stopping) return;
        }
        fill_slot(k);
        {
            std::lock_guard<std::mutex> lock(guard);
            ++published;
        }
        changed.notify_all();
        if (slots[k].state != BlockRead::ok) return;
    }
}

BlockRead next_plain(const char*& data, std::size_t& size, const char*& why) {
    if (first_pending) {
        first_pending = false;
        if (first_errno != 0) {
            why = std::strerror(first_errno);
            return BlockRead::failed;
        }
        if (first_size > 0) {
            data = blocks[0];
            size = first_size;
            return BlockRead::ok;
        }
        plain_end = true;
    }
    if (plain_end) return BlockRead::end;
    for (;;) {
        const ssize_t got = ::read(input, blocks[0], block_size);
        if (got > 0) {
            data = blocks[0];
            size = static_cast<std::size_t>(got);
            return BlockRead::ok;
        }
        if (got == 0) {
            plain_end = true;
            return BlockRead::end;
        }
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        return BlockRead::failed;
    }
}

BlockRead next_compressed(const char*& data, std::size_t& size, const char*& why) {
    why = final_why;
    if (finished) return final_state;
    const int k = next_slot;
    if (threaded) {
        std::unique_lock<std::mutex> lock(guard);
        if (holding) {
            --published;
            changed.notify_all();
        }
        changed.wait(lock, [] { return published > 0; });
    } else {
        fill_slot(k);
    }
    holding = true;
    next_slot ^= 1;
    const Slot& slot = slots[k];
    if (slot.state != BlockRead::ok) {
        finished = true;
        final_state = slot.state;
        std::memcpy(final_why, slot.why, sizeof final_why);
    }
    if (slot.size > 0) {
        data = blocks[k];
        size = slot.size;
        return BlockRead::ok;
    }
    return final_state;
}

// Reads the first bytes, enough to tell the kind of file; errors wait for
// the first next_block, as any later read error would.
void read_head() {
    first_size = 0;
    first_errno = 0;
    while (first_size < 4) {
        const ssize_t got = ::read(input, blocks[0] + first_size, block_size - first_size);
        if (got > 0) {
            first_size += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) first_errno = errno;
        break;
    }
}

// Who is told how far the reading has come.
void (*progress)(std::uint64_t done, std::uint64_t total) = nullptr;

// What the last open_blocks opened: its identity, kind and size.
struct stat opened {};
bool opened_known = false;

void tell_progress() {
    if (!progress || input < 0) return;
    const off_t at = ::lseek(input, 0, SEEK_CUR);
    const bool sized = opened_known && S_ISREG(opened.st_mode);
    progress(at < 0 ? 0 : static_cast<std::uint64_t>(at),
             sized ? static_cast<std::uint64_t>(opened.st_size) : 0);
}

}  // namespace

bool input_is_regular() { return opened_known && S_ISREG(opened.st_mode); }

void report_progress(void (*report)(std::uint64_t done, std::uint64_t total)) { progress = report; }

bool input_identity(std::uint64_t& device, std::uint64_t& inode) {
    device = static_cast<std::uint64_t>(opened.st_dev);
    inode = static_cast<std::uint64_t>(opened.st_ino);
    return opened_known;
}

bool open_blocks(const char* name, const char*& why) {
    close_blocks();
    opened_known = false;
    input = ::open(name, O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        why = std::strerror(errno);
        return false;
    }
    opened_known = ::fstat(input, &opened) == 0;
    if (opened_known && S_ISDIR(opened.st_mode)) {
        why = "it is a folder";
        close_blocks();
        return false;
    }
    read_head();
    decompress::Format format;
    compressed = first_errno == 0 && decompress::sniff(blocks[0], first_size, format);
    plain_end = false;
    first_pending = !compressed;
    if (!compressed) return true;

    published = 0;
    stopping = holding = finished = false;
    next_slot = 0;
    const char* start_why = "";
    if (!decompress::start(format, input, blocks[0], first_size, start_why)) {
        // The first next_block reports it, like any fault of the stream.
        finished = true;
        final_state = BlockRead::failed;
        std::strncpy(final_why, start_why, sizeof final_why - 1);
        return true;
    }
    try {
        decoder = std::thread(decode_ahead);
        threaded = true;
    } catch (const std::system_error&) {
        threaded = false;  // then the reader decodes each block itself
    }
    return true;
}

BlockRead next_block(const char*& data, std::size_t& size, const char*& why) {
    tell_progress();
    return compressed ? next_compressed(data, size, why) : next_plain(data, size, why);
}

BlockRead finish_blocks(const char*& why) {
    if (!compressed) return BlockRead::ok;
    const char* data;
    std::size_t size;
    BlockRead state;
    while ((state = next_compressed(data, size, why)) == BlockRead::ok) {}
    return state == BlockRead::end ? BlockRead::ok : state;
}

void close_blocks() {
    if (threaded) {
        {
            std::lock_guard<std::mutex> lock(guard);
            stopping = true;
        }
        changed.notify_all();
        decoder.join();
        threaded = false;
    }
    if (compressed) decompress::stop();
    compressed = false;
    if (input >= 0) ::close(input);
    input = -1;
}

}  // namespace lpstage
