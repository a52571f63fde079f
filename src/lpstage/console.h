// Messages of one reading to its host's console. Nothing adds a line break:
// all messages of a call run together on one line, as they are written.
//
// Each exact text is printed at most repeat_limit times in one reading; the
// first copy past that prints the repeat notice instead, once per reading
// whatever text brought it, and later copies print nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lpstage {

constexpr int repeat_limit = 1000;
constexpr char repeat_notice[] = " further copies of a repeated message are not shown ";

// What a host gives a reading: where its messages go, whether the user asked
// it to stop (Ctrl-C in Octave, MATLAB or Python), and, where the host shows
// one, how far it has come. `context` is handed back to each.
struct Sink {
    void (*write)(void* context, const char* text, std::size_t length) = nullptr;
    bool (*interrupted)(void* context) = nullptr;
    // The file's bytes read so far (for compressed input, the compressed
    // ones) and its size (0 when unknown), before each block of input.
    void (*progress)(void* context, std::uint64_t done, std::uint64_t total) = nullptr;
    void* context = nullptr;
};

// Prints text as it is, uncounted: for the messages a host adds around a
// reading (" lpstage done ", the status).
void print(const Sink& sink, const char* text, std::size_t length);
void print(const Sink& sink, const char* text);

// The repeat counts of one reading: a table of the exact texts printed, each
// kept as a hash of its bytes, its length and its copies. A literal passed to
// say() finds its entry by its address after the first time, so a message
// printed once per line of input costs no hash per line.
struct Console {
    struct Seen {
        std::uint64_t hash = 0;  // 0: a free entry
        std::uint32_t length = 0;
        std::uint32_t copies = 0;
    };
    struct Literal {
        const char* text = nullptr;
        std::size_t entry = 0;  // its entry in seen
    };
    static constexpr std::size_t literal_slots = 64;

    Sink sink;                        // the host's console
    std::vector<Seen> seen;           // open addressing, a power of two in size
    std::size_t seen_count = 0;       // entries in use
    Literal literals[literal_slots];  // emptied whenever seen grows
    bool notice_shown = false;        // the repeat notice has been printed
    bool interrupt_told = false;      // the interrupt's message has been printed
};

// A text that never changes (a literal): its copies are counted by address.
void say(Console& console, const char* text);
// A formatted message; at most 1 KiB of it is printed.
[[gnu::format(printf, 2, 3)]] void sayf(Console& console, const char* format, ...);
// A formatted message that names path: one that fits in 1 KiB is printed as
// sayf prints it; a longer one has every copy of path in it shortened in the
// middle ("...") until it fits, so that the reason after it is kept whole.
[[gnu::format(printf, 3, 4)]] void sayf_path(Console& console, const std::string& path, const char* format,
                                             ...);

// Polled by the reading between blocks of input: true, after printing why
// (once), when the host asks the call to stop.
bool reading_interrupted(Console& console);
// Prints why (once), for an interrupt the host reported elsewhere.
void tell_interrupted(Console& console);

}  // namespace lpstage
