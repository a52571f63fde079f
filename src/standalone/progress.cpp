#include "standalone/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "lpstage/console.h"

namespace standalone {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point started, last_shown;
bool shown = false;

void show(void*, std::uint64_t done, std::uint64_t total) {
    const Clock::time_point now = Clock::now();
    if (now - started < std::chrono::seconds(1) ||
        (shown && now - last_shown < std::chrono::milliseconds(200)))
        return;
    last_shown = now;
    shown = true;
    const double mb = 1e6;
    if (total > 0)
        std::fprintf(stderr, "\rlpstage: read %.0f of %.0f MB (%.0f%%) ", static_cast<double>(done) / mb,
                     static_cast<double>(total) / mb,
                     100.0 * static_cast<double>(done) / static_cast<double>(total));
    else std::fprintf(stderr, "\rlpstage: read %.0f MB ", static_cast<double>(done) / mb);
    std::fflush(stderr);
}

}  // namespace

void start_progress(lpstage::Sink& sink) {
    if (!::isatty(STDERR_FILENO)) return;
    started = Clock::now();
    shown = false;
    sink.progress = show;
}

void end_progress() {
    if (!shown) return;
    std::fprintf(stderr, "\r%50s\r", "");
    std::fflush(stderr);
    shown = false;
}

}  // namespace standalone
