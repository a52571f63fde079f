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
#include <string>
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

namespace {

constexpr std::size_t message_cap = 1024;  // bytes of a formatted message, its NUL included

void say_counted(const char* text, std::size_t length) {
    std::size_t entry;
    if (entry_of(text, length, entry) && !admitted(entry)) return;
    host::mexPrintf(text, length);
}

// text with every copy of path in it shortened in the middle ("...") so
// that the whole fits within the cap; false when shortening the path
// cannot make it fit.
bool shorten_paths(std::string& text, const std::string& path) {
    std::size_t copies = 0;
    for (std::size_t at = text.find(path); !path.empty() && at != std::string::npos;
         at = text.find(path, at + path.size()))
        ++copies;
    if (copies == 0) return false;
    const std::size_t excess = text.size() - (message_cap - 1);
    const std::size_t cut = (excess + copies - 1) / copies + 3;  // each copy's share, and its "..."
    if (cut + 2 > path.size()) return false;
    const std::size_t keep = path.size() - cut;
    const std::string shortened =
        path.substr(0, keep - keep / 2) + "..." + path.substr(path.size() - keep / 2);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, from)) {
        out.append(text, from, at - from).append(shortened);
        from = at + path.size();
    }
    text = out.append(text, from, std::string::npos);
    return true;
}

}  // namespace

void sayf(const char* format, ...) {
    char text[message_cap];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    say_counted(text, static_cast<std::size_t>(length));
}

void sayf_path(const std::string& path, const char* format, ...) {
    char text[message_cap];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (length < static_cast<int>(sizeof text)) {
        va_end(again);
        say_counted(text, static_cast<std::size_t>(length));
        return;
    }
    // Too long for the cap: the path gives way, the reason stays whole.
    bool shortened = false;
    std::string whole;
    try {
        whole.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        whole.pop_back();
        shortened = shorten_paths(whole, path);
    } catch (const std::bad_alloc&) {}
    va_end(again);
    if (shortened) say_counted(whole.data(), whole.size());
    else say_counted(text, sizeof text - 1);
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
