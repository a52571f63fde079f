// The command's progress line: shown after the first second, rewritten at
// most five times a second, its count never going back, and cleared.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "standalone/progress.h"

namespace {

using namespace std::chrono_literals;

std::string written(std::FILE* file) {
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    return text;
}

TEST(ProgressLine, ShowsLateAndSeldomAndNeverGoesBack) {
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    lpstage::Sink sink;
    standalone::ProgressLine line;
    standalone::start_progress(sink, line, terminal);
    ASSERT_NE(sink.progress, nullptr);
    const auto tell = [&](std::uint64_t done) { sink.progress(sink.context, done, 100'000'000); };
    tell(10'000'000);  // within the first second: nothing
    line.started -= 2s;
    tell(50'000'000);  // shown
    tell(60'000'000);  // within 200 ms of it: not shown
    line.last_shown -= 1s;
    tell(20'000'000);  // a decoder that starts a stream over: the line stays at 60
    line.last_shown -= 1s;
    tell(70'000'000);
    standalone::end_progress(line);
    const std::string shown =
        "\rlpstage: read 50 of 100 MB (50%) "
        "\rlpstage: read 60 of 100 MB (60%) "
        "\rlpstage: read 70 of 100 MB (70%) "
        "\r" +
        std::string(50, ' ') + "\r";
    EXPECT_EQ(written(terminal), shown);
    std::fclose(terminal);
}

TEST(ProgressLine, NoneWithoutATerminal) {
    lpstage::Sink sink;
    standalone::ProgressLine line;
    standalone::start_progress(sink, line, nullptr);
    EXPECT_EQ(sink.progress, nullptr);
    standalone::end_progress(line);  // nothing shown, nothing cleared
}

}  // namespace
