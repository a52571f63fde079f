// The bzip2 decoder of several threads against the decoder of one, on the
// decoders themselves: the same text, outcome and reason for every form, and
// the forms that are sound decoded on the workers with no doubt, while each
// doubtful one goes to the serial decoder from the right stream's start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "lpstage/bzip2_blocks.h"
#include "lpstage/decompress.h"
#include "support.h"

namespace {

using lpstage::decompress::Fill;
using testing_support::bzip2_level;

// MPS-like lines that differ from one another, a few MB of them.
std::string lines_of_text(int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += "    C" + std::to_string(k % 9973) + "     R" + std::to_string(k * 7 % 1201) + "   " +
                std::to_string(k % 97) + ".25\n";
    return text;
}

// The 48 bits of `value` written into the bytes at bit offset `bit`.
std::string with_bits(std::string bytes, std::uint64_t bit, std::uint64_t value) {
    for (unsigned k = 0; k < 48; ++k, ++bit) {
        const unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
        unsigned char& byte = reinterpret_cast<unsigned char&>(bytes[bit / 8]);
        byte = (value >> (47 - k) & 1) ? byte | mask : byte & ~mask;
    }
    return bytes;
}

struct Decoded {
    std::string text;
    Fill outcome = Fill::failed;
    std::string why;
    bool fell_back = false;
    std::uint64_t fell_back_at = 0;
    std::uint64_t blocks_given = 0;
};

// The bytes decoded from a file of their own, by the decoder of one thread
// or by that of `threads`, a MiB at a time, as the input's thread asks.
Decoded decode(const std::string& bytes, unsigned threads) {
    char name[] = "/tmp/lpstage-bzip2-blocks-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(fd, 4, SEEK_SET);  // the head, 4 bytes, is handed over as read
    ::unlink(name);
    Decoded d;
    const auto serial = std::make_unique<lpstage::decompress::Decoder>();
    const auto blocks = std::make_unique<lpstage::bzip2_blocks::Decoder>();
    const char* why = "";
    if (threads == 1)
        lpstage::decompress::start(*serial, lpstage::decompress::Format::bzip2, fd, bytes.data(), 4, why);
    else EXPECT_TRUE(lpstage::bzip2_blocks::start(*blocks, fd, bytes.data(), 4, threads));
    std::string out(1 << 20, '\0');
    for (;;) {
        std::size_t got = 0;
        d.outcome = threads == 1 ? lpstage::decompress::fill(*serial, out.data(), out.size(), got, why)
                                 : lpstage::bzip2_blocks::fill(*blocks, out.data(), out.size(), got, why);
        d.text.append(out, 0, got);
        if (d.outcome != Fill::more) break;
    }
    d.why = why;
    d.fell_back = blocks->fell_back;
    d.fell_back_at = blocks->fell_back_at;
    d.blocks_given = blocks->blocks_given;
    if (threads == 1) lpstage::decompress::stop(*serial);
    else lpstage::bzip2_blocks::stop(*blocks);
    ::close(fd);
    return d;
}

constexpr std::uint64_t block_magic = 0x314159265359, end_magic = 0x177245385090;

TEST(Bzip2Blocks, DecodeOnWorkersOrHandTheRestToTheSerialDecoder) {
    const std::string text = lines_of_text(60000);  // about 2 MB: some 20 blocks of level 1
    const std::string bz = bzip2_level(text, 1), first = bzip2_level(text.substr(0, 700000), 1);
    const std::size_t size = bz.size();
    std::string bad_byte = bz, bad_crc = bz, bad_second = bzip2_level(text.substr(700000), 2);
    bad_byte[size / 2] ^= 0x10;
    bad_crc[size - 2] ^= 0x04;  // in the stream's combined CRC
    bad_second[bad_second.size() / 2] ^= 0x10;
    std::string tiny_streams;
    for (int k = 0; k < 3000; ++k) tiny_streams += bzip2_level("line " + std::to_string(k) + "\n", 9);
    const std::string blanks = text.substr(0, 100000) + std::string(3000000, ' ') + text.substr(100000);
    const struct {
        const char* what;
        std::string bytes;
        bool doubt;                   // the serial decoder takes over
        std::uint64_t stream_at = 0;  // at this stream's first byte
    } cases[] = {
        {"blocks of 100,000 bytes", bz, false},
        {"streams of two levels and an empty one",
         first + bzip2_level("", 9) + bzip2_level(text.substr(700000), 2), false},
        {"trailing bytes that begin no stream", bz + "BZ", false},
        {"3,000 streams of a line each", tiny_streams, false},
        {"blanks that pack past a block's room", bzip2_level(blanks, 1), true},
        {"a bad byte in a middle block", bad_byte, true},
        {"a wrong combined CRC", bad_crc, true},
        {"a block magic between bytes inside a block", with_bits(bz, size * 8 / 3 + 3, block_magic), true},
        {"an end magic between bytes inside a block", with_bits(bz, size * 8 / 3 + 5, end_magic), true},
        {"a block magic in the first block's CRC", with_bits(bz, 32 + 48 + 5, block_magic), true},
        {"cut in a block", bz.substr(0, size / 2), true},
        {"a cut stream, then a whole one", bz.substr(0, size / 2) + first, true},
        {"a bad byte in the second of two streams", first + bad_second, true, first.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded one = decode(c.bytes, 1), four = decode(c.bytes, 4);
        EXPECT_TRUE(four.text == one.text) << four.text.size() << " bytes against " << one.text.size();
        EXPECT_EQ(four.outcome, one.outcome);
        EXPECT_EQ(four.why, one.why);
        EXPECT_EQ(four.fell_back, c.doubt);
        if (c.doubt) EXPECT_EQ(four.fell_back_at, c.stream_at);
        else EXPECT_GT(four.blocks_given, 1u);  // texts of blocks, not the serial decoder's
    }
}

}  // namespace
