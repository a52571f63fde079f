#include "lpstage/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace lpstage {

namespace {

using Seen = Console::Seen;

constexpr std::size_t first_capacity = 256;  // a power of two, as every capacity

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

void grow(Console& console) {
    std::vector<Seen> bigger(console.seen.empty() ? first_capacity : 2 * console.seen.size());
    for (const Seen& s : console.seen)
        if (s.hash != 0) bigger[probe(bigger, s.hash, s.length)] = s;
    console.seen.swap(bigger);
    for (Console::Literal& literal : console.literals) literal = {};
}

// The entry of this text, made if it is new; false when no room could be had
// (the text is then printed, uncounted).
bool entry_of(Console& console, const char* text, std::size_t length, std::size_t& entry) {
    const std::uint64_t hash = hash_of(text, length);
    try {
        if (console.seen.empty()) grow(console);
        std::size_t k = probe(console.seen, hash, length);
        if (console.seen[k].hash == 0) {
            if (2 * (console.seen_count + 1) > console.seen.size()) {
                grow(console);
                k = probe(console.seen, hash, length);
            }
            console.seen[k] = {hash, static_cast<std::uint32_t>(length), 0};
            ++console.seen_count;
        }
        entry = k;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool entry_of_literal(Console& console, const char* text, std::size_t& entry) {
    constexpr std::size_t slots = Console::literal_slots;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(text);
    for (std::size_t n = 0, k = home(address, slots); n < slots; ++n, k = (k + 1) % slots) {
        Console::Literal& literal = console.literals[k];
        if (literal.text == text) {
            entry = literal.entry;
            return true;
        }
        if (literal.text == nullptr) {
            if (!entry_of(console, text, std::strlen(text), entry)) return false;
            // entry_of may have grown the table, which empties the literals.
            console.literals[k] = {text, entry};
            return true;
        }
    }
    return entry_of(console, text, std::strlen(text), entry);  // more literals than slots
}

// Whether this copy of its text is printed; past the bound, the first copy
// of any text prints the notice in its place.
bool admitted(Console& console, std::size_t entry) {
    Seen& s = console.seen[entry];
    if (s.copies < repeat_limit) {
        ++s.copies;
        return true;
    }
    if (!console.notice_shown) {
        console.notice_shown = true;
        print(console.sink, repeat_notice, sizeof repeat_notice - 1);
    }
    return false;
}

}  // namespace

void print(const Sink& sink, const char* text, std::size_t length) {
    if (sink.write) sink.write(sink.context, text, length);
}

void print(const Sink& sink, const char* text) { print(sink, text, std::strlen(text)); }

void say(Console& console, const char* text) {
    std::size_t entry;
    if (entry_of_literal(console, text, entry) && !admitted(console, entry)) return;
    print(console.sink, text);
}

namespace {

constexpr std::size_t message_cap = 1024;  // bytes of a formatted message, its NUL included

void say_counted(Console& console, const char* text, std::size_t length) {
    std::size_t entry;
    if (entry_of(console, text, length, entry) && !admitted(console, entry)) return;
    print(console.sink, text, length);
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

void sayf(Console& console, const char* format, ...) {
    char text[message_cap];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    say_counted(console, text, static_cast<std::size_t>(length));
}

void sayf_path(Console& console, const std::string& path, const char* format, ...) {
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
        say_counted(console, text, static_cast<std::size_t>(length));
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
    if (shortened) say_counted(console, whole.data(), whole.size());
    else say_counted(console, text, sizeof text - 1);
}

bool reading_interrupted(Console& console) {
    if (!console.sink.interrupted || !console.sink.interrupted(console.sink.context)) return false;
    tell_interrupted(console);
    return true;
}

void tell_interrupted(Console& console) {
    if (console.interrupt_told) return;
    console.interrupt_told = true;
    say(console, " lpstage : interrupted; nothing is written ");
}

}  // namespace lpstage
