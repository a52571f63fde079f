// Compressed input: a gzip or bzip2 file stages exactly as its text does,
// and a corrupt or truncated stream stops the reading with its reason.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

using namespace testing_support;

namespace {

std::string gzip(const std::string& text) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, text.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string bzip2(const std::string& text) { return bzip2_level(text, 9); }

// Blocks of 100,000 bytes: many blocks from a text of a few MB.
std::string bzip2_small_blocks(const std::string& text) { return bzip2_level(text, 1); }

// The text cut into `parts` pieces, each compressed on its own and the
// results concatenated, as `cat a.gz b.gz` makes them.
std::string in_members(std::string (*compress)(const std::string&), const std::string& text, int parts) {
    std::string out;
    const std::size_t step = text.size() / parts + 1;
    for (std::size_t at = 0; at < text.size(); at += step) out += compress(text.substr(at, step));
    return out;
}

std::string gunzip_file(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    std::string text;
    char buffer[65536];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    gzclose(in);
    return text;
}

// A name: a letter and a number.
std::string named(char letter, int number) {
    std::string name(1, letter);
    name += std::to_string(number);
    return name;
}

// A model of many lines, so that its text spans several 1 MiB blocks and
// lines cross the ends of blocks.
std::string large_model() {
    std::string rows = line(" N", "COST"), columns, rhs;
    for (int i = 1; i <= 300; ++i) rows += line(i % 3 ? " L" : " G", named('R', i));
    for (int j = 1; j <= 12000; ++j)
        for (int k = 0; k < 4; ++k)
            columns += line("", named('C', j), named('R', (j * 7 + k * 31) % 300 + 1),
                            std::to_string(j % 97 + k) + ".25", "COST", std::to_string(k - j % 5));
    for (int i = 1; i <= 300; i += 2) rhs += line("", "RHS", named('R', i), std::to_string(i));
    return mps(rows, columns, rhs, line("", "RNG", "R3", "4"), line(" UP", "BND", "C5", "9"));
}

TEST(CompressedInput, StagesExactlyAsItsText) {
    std::vector<std::pair<std::string, std::string>> texts = {{"large model", large_model()}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LPSTAGE_FIXTURES)) {
        const std::string path = entry.path().string();
        if (path.ends_with(".mps")) texts.emplace_back(path, read_file(path));
        if (path.ends_with(".mps.gz")) texts.emplace_back(path, gunzip_file(path));
    }
    ASSERT_GT(texts.size(), 10u);
    for (const auto& [name, text] : texts) {
        const Staged plain = stage_text(text);
        const struct {
            const char* how;
            std::string bytes;
        } forms[] = {
            {"gzip", gzip(text)},
            {"bzip2", bzip2(text)},
            {"three gzip members", in_members(gzip, text, 3)},
            {"two bzip2 streams", in_members(bzip2, text, 2)},
            {"gzip and trailing bytes", gzip(text) + "trailing"},
        };
        for (const auto& form : forms) {
            const Staged packed = stage_text(form.bytes);
            EXPECT_EQ(packed.trail, plain.trail) << name << " as " << form.how;
            EXPECT_EQ(packed.status, plain.status) << name << " as " << form.how;
            EXPECT_TRUE(packed.mat == plain.mat) << name << " as " << form.how << ": the MAT-files differ";
        }
    }
}

TEST(CompressedInput, OnlyTheMagicBytesMakeAFileCompressed) {
    // Text that merely begins like a bzip2 header, without its block size
    // digit, is text: the line is skipped on the way to NAME.
    const std::string text = "BZh is no header\n" + mps(line(" N", "COST"), line("", "X", "COST", "1"));
    const Staged staged = stage_text(text);
    EXPECT_EQ(staged.status, 0) << staged.trail;
    EXPECT_EQ(staged.trail.rfind(" Did not find expected word  NAME done ", 0), 0u) << staged.trail;
}

// A small good file, gzipped, staged before each bad one: the bad one must
// leave its result as it was.
const std::string earlier = gzip(mps(line(" N", "COST"), line("", "X", "COST", "1")));

TEST(CompressedInput, ACorruptOrTruncatedStreamStopsWithItsReason) {
    const std::string text =
        mps(line(" N", "COST") + line(" G", "R1"), line("", "X", "R1", "1"), line("", "RHS", "R1", "2"));
    const std::string head = "NAME          FIRST\nROWS\n";  // two lines, in a member of their own
    const std::string gz = gzip(text), bz = bzip2(text);
    const std::size_t gz_size = gz.size(), bz_size = bz.size();
    std::string bad_block_type = gz, bad_crc = gz, bad_length = gz, bad_bzip2 = bz;
    bad_block_type[10] = '\xFF';  // the first deflate block: type 3 does not exist
    bad_crc[gz_size - 8] ^= 1;    // the trailer: CRC-32, then the length
    bad_length[gz_size - 1] ^= 1;
    bad_bzip2[bz_size / 2] ^= 0x55;  // inside the one block
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"gzip magic only", gz.substr(0, 2),
         " rdmps : cannot read input file {file} after line 0 : truncated gzip data: unexpected end of "
         "file "},
        {"gzip cut in half", gz.substr(0, gz_size / 2), " : truncated gzip data: unexpected end of file "},
        {"gzip without its trailer", gz.substr(0, gz_size - 8),
         " : truncated gzip data: unexpected end of file "},
        {"gzip cut in its trailer", gz.substr(0, gz_size - 3),
         " rdmps : cannot read input file {file} after line 9 : truncated gzip data: unexpected end of "
         "file "},
        {"gzip with a bad block type", bad_block_type,
         " rdmps : cannot read input file {file} after line 0 : corrupt gzip data: invalid block type "},
        {"gzip with a wrong CRC", bad_crc,
         " rdmps : cannot read input file {file} after line 9 : corrupt gzip data: incorrect data check "},
        {"gzip with a wrong length", bad_length,
         " after line 9 : corrupt gzip data: incorrect length check "},
        {"a second gzip member cut short", gzip(head) + gzip(text).substr(0, 12),
         " rdmps : cannot read input file {file} after line 2 : truncated gzip data: unexpected end of "
         "file "},
        {"a second gzip member that is no deflate data", gzip(head) + "\x1F\x8B\x09" + std::string(20, 'x'),
         " after line 2 : corrupt gzip data: unknown compression method "},
        {"bzip2 header only", bz.substr(0, 4),
         " after line 0 : truncated bzip2 data: unexpected end of file "},
        {"bzip2 cut in half", bz.substr(0, bz_size / 2), " : truncated bzip2 data: unexpected end of file "},
        {"bzip2 cut at its end", bz.substr(0, bz_size - 1),
         " : truncated bzip2 data: unexpected end of file "},
        {"bzip2 with a bad byte", bad_bzip2,
         " : corrupt bzip2 data: BZ_DATA_ERROR (a data integrity error) "},
        {"a second bzip2 stream cut short", bzip2(head) + bzip2(text).substr(0, 20),
         " rdmps : cannot read input file {file} after line 2 : truncated bzip2 data: unexpected end of "
         "file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_stopped(c.bytes, c.message, earlier);
    }
}

TEST(CompressedInput, MessagesCountTheLinesOfTheText) {
    // The bad number stands on line 6 of the text, however the bytes run.
    const std::string text = mps(line(" N", "COST") + line(" G", "R1"), line("", "X", "R1", "1,5"));
    for (const std::string& bytes : {gzip(text), bzip2(text), in_members(gzip, text, 4)})
        expect_stopped(bytes, " rdmps : line 6 of {file} : columns 25-36 hold no number: \"         1,5\" ",
                       earlier);
    // An empty stream is an empty file.
    expect_stopped(gzip(""), " rdmps : end of file {file} after line 0 while looking for NAME ", earlier);
}

// The reading's thread count, set for one scope.
struct ThreadsSet {
    explicit ThreadsSet(const char* count) { ::setenv("LPSTAGE_THREADS", count, 1); }
    ~ThreadsSet() { ::unsetenv("LPSTAGE_THREADS"); }
};

Staged stage_on_threads(const std::string& bytes, const char* count) {
    ThreadsSet threads(count);
    return stage_text(bytes);
}

// The bytes with `patch` written over them at `at`.
std::string patched(std::string bytes, std::size_t at, const std::string& patch) {
    return bytes.replace(at, patch.size(), patch);
}

TEST(CompressedInput, BzipBlocksOnThreadsGiveTheSerialReading) {
    // A file's blocks are decoded on several threads, and whatever does not
    // decode as a block is handed to the serial decoder: every form, sound
    // or not, gives on four threads what it gives on one.
    const std::string text = large_model();
    const std::string head = "NAME          FIRST\nROWS\n";
    const std::string blanks = "*" + std::string(3000000, ' ') + "\n";  // packs past a block's room
    const std::size_t columns = text.find("COLUMNS");
    const std::string long_blank_line = text.substr(0, columns) + blanks + text.substr(columns);
    const std::string bz = bzip2_small_blocks(text);
    const std::size_t size = bz.size();
    const std::string block_magic = "\x31\x41\x59\x26\x53\x59", end_magic = "\x17\x72\x45\x38\x50\x90";
    std::string bad_byte = bz, bad_crc = bz, bad_second = bzip2_small_blocks(text.substr(1000000));
    bad_byte[size / 2] ^= 0x10;
    bad_second[bad_second.size() / 2] ^= 0x10;
    bad_crc[size - 2] ^= 0x04;  // inside the stream's combined CRC
    const struct {
        const char* what;
        std::string bytes;
        const std::string* sound;  // the text a sound form stages as
    } cases[] = {
        {"blocks of 100,000 bytes", bz, &text},
        {"three streams of two levels",
         bzip2_small_blocks(text.substr(0, 1000000)) + bzip2_level(text.substr(1000000, 900000), 2) +
             bzip2_small_blocks(text.substr(1900000)),
         &text},
        {"empty streams around it, then bytes that begin none",
         bzip2_small_blocks("") + bz + bzip2_small_blocks("") + "trailing", &text},
        {"a line of blanks that packs past a block's room", bzip2_small_blocks(long_blank_line),
         &long_blank_line},
        {"a bad byte in a middle block", bad_byte, nullptr},
        {"cut in a middle block", bz.substr(0, size / 2), nullptr},
        {"cut in its end magic", bz.substr(0, size - 7), nullptr},
        {"cut in its combined CRC", bz.substr(0, size - 2), nullptr},
        {"a wrong combined CRC", bad_crc, nullptr},
        {"a block magic inside a block", patched(bz, size / 3, block_magic), nullptr},
        {"an end magic inside a block", patched(bz, size / 3, end_magic), nullptr},
        {"a bad byte in the second of two streams", bzip2_small_blocks(text.substr(0, 1000000)) + bad_second,
         nullptr},
        {"a second stream cut after its header", bzip2(head) + bz.substr(0, 4), nullptr},
        {"a second stream with no block", bzip2(head) + "BZh1" + std::string(20, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Staged one = stage_on_threads(c.bytes, "1"), four = stage_on_threads(c.bytes, "4");
        EXPECT_EQ(four.trail, one.trail);
        EXPECT_EQ(four.status, one.status);
        EXPECT_TRUE(four.mat == one.mat) << "the MAT-files differ";
        if (c.sound) {
            const Staged plain = stage_text(*c.sound);
            EXPECT_EQ(four.status, 0) << four.trail;
            EXPECT_EQ(four.trail, plain.trail);
            EXPECT_TRUE(four.mat == plain.mat) << "the MAT-files differ from the text's";
        } else {
            EXPECT_EQ(four.status, -1) << four.trail;
        }
    }
}

}  // namespace
