// The console's repeat bound: a table of the exact texts printed in this
// reading, each kept as a hash of its bytes, its length and its copies. A
// literal passed to say() finds its entry by its address after the first
// time, so a message printed once per line of input costs no hash per line.

#include "lpstage/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "lpstageg/host.h"

namespace lpstage {

namespace {

struct Seen {
    std::uint64_t hash = 0;  // 0: a free entry
    std::uint32_t length = 0;
    std::uint32_t copies = 0;
};

constexpr std::size_t first_capacity = 256;  // a power of two, as every capacity
std::vector<Seen> seen(first_capacity);
std::size_t seen_count = 0;

// Literals met so far: where each one's entry is in `seen`. Emptied whenever
// the table grows, since its entries then move.
struct Literal {
    const char* text = nullptr;
    std::size_t entry = 0;
};
constexpr std::size_t literal_slots = 64;
Literal literals[literal_slots];

bool notice_shown = false;
bool interrupt_told = false;

std::uint64_t hash_of(const char* text, std::size_t length) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ull;
    return h ? h : 1;
}

std::size_t home(std::uint64_t key, std::size_t capacity) {
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & (capacity - 1);
}

std::size_t probe(const std::vector<Seen>& table, std::uint64_t hash, std::size_t length) {
    std::size_t k = home(hash, table.size());
    while (table[k].hash != 0 && (table[k].hash != hash || table[k].length != length))
        k = (k + 1) & (table.size() - 1);
    return k;
}

void grow() {
    std::vector<Seen> bigger(2 * seen.size());
    for (const Seen& s : seen)
        if (s.hash != 0) bigger[probe(bigger, s.hash, s.length)] = s;
    seen.swap(bigger);
    for (Literal& literal : literals) literal = {};
}

// The entry of this text, made if it is new; false when no room could be had.
bool entry_of(const char* text, std::size_t length, std::size_t& entry) {
    const std::uint64_t hash = hash_of(text, length);
    std::size_t k = probe(seen, hash, length);
    if (seen[k].hash == 0) {
        if (2 * (seen_count + 1) > seen.size()) {
            try {
                grow();
            } catch (const std::bad_alloc&) {
                return false;
            }
            k = probe(seen, hash, length);
        }
        seen[k] = {hash, static_cast<std::uint32_t>(length), 0};
        ++seen_count;
    }
    entry = k;
    return true;
}

bool entry_of_literal(const char* text, std::size_t& entry) {
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(text);
    for (std::size_t n = 0, k = home(address, literal_slots); n < literal_slots;
         ++n, k = (k + 1) % literal_slots) {
        if (literals[k].text == text) {
            entry = literals[k].entry;
            return true;
        }
        if (literals[k].text == nullptr) {
            if (!entry_of(text, std::strlen(text), entry)) return false;
            literals[k] = {text, entry};
            return true;
        }
    }
    return entry_of(text, std::strlen(text), entry);  // more literals than slots
}

// Whether this copy of its text is printed; past the bound, the first copy
// of any text prints the notice in its place.
bool admitted(std::size_t entry) {
    Seen& s = seen[entry];
    if (s.copies < repeat_limit) {
        ++s.copies;
        return true;
    }
    if (!notice_shown) {
        notice_shown = true;
        host::mexPrintf(repeat_notice, sizeof repeat_notice - 1);
    }
    return false;
}

}  // namespace

void console_new_reading() {
    if (seen.size() > first_capacity) std::vector<Seen>(first_capacity).swap(seen);
    else std::fill(seen.begin(), seen.end(), Seen{});
    seen_count = 0;
    for (Literal& literal : literals) literal = {};
    notice_shown = interrupt_told = false;
}

void say(const char* text) {
    std::size_t entry;
    if (entry_of_literal(text, entry) && !admitted(entry)) return;
    host::mexPrintf(text, std::strlen(text));
}

void sayf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    std::size_t entry;
    if (entry_of(text, static_cast<std::size_t>(length), entry) && !admitted(entry)) return;
    host::mexPrintf(text, static_cast<std::size_t>(length));
}

bool reading_interrupted() {
    if (!host::interrupt_pending()) return false;
    if (!interrupt_told) {
        interrupt_told = true;
        say(" lpstage : interrupted; nothing is written ");
    }
    return true;
}

}  // namespace lpstage
