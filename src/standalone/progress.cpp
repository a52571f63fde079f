/*
 * Draws a rewritten count of bytes read while a reading runs. start_progress puts a callback and
 * the address of the caller's ProgressLine into the sink, so that object must stay alive and in
 * place while the sink can still report; end_progress then blanks whatever was drawn.
 */
#include "standalone/progress.h"

#include <algorithm>

namespace standalone {

namespace {

void show(void* context, std::uint64_t done, std::uint64_t total) {
    ProgressLine& line = *static_cast<ProgressLine*>(context);
    const auto now = std::chrono::steady_clock::now();
    line.done = std::max(line.done, done);
    // Nothing shows in the first second, then redraws stand at least 200 ms apart: after one at
    // 1.1 s, a call at 1.2 s only updates the count.
    if (now - line.started < std::chrono::seconds(1) ||
        (line.shown && now - line.last_shown < std::chrono::milliseconds(200)))
        return;
    line.last_shown = now;
    line.shown = true;
    const double mb = 1e6;
    const auto shown = static_cast<double>(line.done);
    if (total > 0)
        std::fprintf(line.terminal, "\rlpstage: read %.0f of %.0f MB (%.0f%%) ", shown / mb,
                     static_cast<double>(total) / mb, 100.0 * shown / static_cast<double>(total));
    else std::fprintf(line.terminal, "\rlpstage: read %.0f MB ", shown / mb);
    std::fflush(line.terminal);
}

}  // namespace

void start_progress(lpstage::Sink& sink, ProgressLine& line, std::FILE* terminal) {
    if (!terminal) return;
    line = ProgressLine{};
    line.terminal = terminal;
    line.started = std::chrono::steady_clock::now();
    sink.progress = show;
    sink.context = &line;
}

void end_progress(ProgressLine& line) {
    if (!line.shown) return;
    std::fprintf(line.terminal, "\r%50s\r", "");
    std::fflush(line.terminal);
    line.shown = false;
}

}  // namespace standalone
