// The portable zlib codec the browser build uses, against the platform's (the zlib library on the
// desktop): each reads the other's output, and damaged or oversized data is refused the same way.
#include "engine/store/ZlibCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Taking ints lets a test write bytes above 0x7f without narrowing errors, and appending one char
// at a time keeps zero bytes, which a plain string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// The same size and seed give the same bytes on every run, since the unsigned arithmetic simply
// wraps around.
std::string Payload(std::size_t size, unsigned seed) {
    // Words with repeats (so zlib's output has matches and dynamic codes) mixed with noise.
    std::string out;
    unsigned state = seed;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        // The top four bits give 0 to 15, so about ten steps in sixteen add the 17-character
        // phrase and the others add a single byte taken from bits 16 to 23.
        if (state >> 28 < 10)
            out += "merge the blocks ";
        else
            out += static_cast<char>(state >> 16 & 0xff);
    }
    // The last phrase may overshoot the size by up to 16 bytes, which are cut off here.
    out.resize(size);
    return out;
}

// Each stream is a two-byte header, deflate data and a big-endian Adler-32 of the output. For "hi"
// the low sum is 1 + 104 + 105 = 210 (0xd2) and the high sum 105 + 210 = 315 (0x13b), giving 01 3b
// 00 d2.
TEST(ZlibCodecTest, ReadsAHandMadeStreamOfEachBlockKind) {
    struct Case {
        const char* what;
        std::string stream, expected;
    } cases[] = {
        {"fixed codes", Bytes({0x78, 0x9c, 0x4b, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}), "a"},
        {"a stored block",
         Bytes({0x78, 0x01, 0x01, 0x02, 0x00, 0xfd, 0xff, 'h', 'i', 0x01, 0x3b, 0x00, 0xd2}), "hi"},
        {"an empty stream", Bytes({0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(PortableZlibInflate(c.stream, 1000, out), InflateStatus::Ok);
        EXPECT_EQ(out, c.expected);
        // The same string is passed again without clearing it, so a decoder must replace its
        // contents: appending would give "aa" for the first case.
        EXPECT_EQ(ZlibInflate(c.stream, 1000, out), InflateStatus::Ok);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ZlibCodecTest, EachCodecReadsTheOthersOutput) {
    const std::string payloads[] = {
        "",
        "x",
        Payload(300, 1),
        Payload(70000, 2),
        Payload(1u << 20, 5),  // more than one block (65,536 symbols each)
        Payload(200000, 3),
        std::string(100000, 'z'),  // long runs: matches that overlap the bytes they copy
    };
    for (const std::string& payload : payloads) {
        SCOPED_TRACE(payload.size());
        std::string out;
        // The limit of 1 MiB equals the size of the largest payload, so that one must fit exactly.
        ASSERT_EQ(PortableZlibInflate(ZlibCompress(payload), 1u << 20, out), InflateStatus::Ok);
        EXPECT_EQ(out, payload);
        ASSERT_EQ(ZlibInflate(PortableZlibCompress(payload), 1u << 20, out), InflateStatus::Ok);
        EXPECT_EQ(out, payload);
        ASSERT_EQ(PortableZlibInflate(PortableZlibCompress(payload), 1u << 20, out), InflateStatus::Ok);
        EXPECT_EQ(out, payload);
    }
}

// A match covers at most 258 bytes, so a million zeros need about 3,876 of them. At 13 bits each
// with the fixed codes that is some 6,300 bytes, so staying under 2,000 takes codes fitted to the
// data.
TEST(ZlibCodecTest, ThePortableCompressorPacksAboutAsSmallAsZlib) {
    struct Case {
        const char* what;
        std::string payload;
        std::size_t most;  // zlib's own size is about half of this
    } cases[] = {
        {"a million zeros", std::string(1000001, '\0'), 2000},
        {"repeated words with noise", Payload(100000, 6), 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string packed = PortableZlibCompress(c.payload);
        EXPECT_LT(packed.size(), c.most) << "zlib: " << ZlibCompress(c.payload).size();
    }
}

// Most cases break one rule of the format and keep the rest plausible. In the copy case, 03 02 00
// opens a final fixed-code block whose first symbol is a match of length 3 at distance 1, while no
// output exists yet. The last case means that a stream must end exactly where the input does.
TEST(ZlibCodecTest, DamagedStreamsAreRefused) {
    const std::string good = ZlibCompress(Payload(5000, 4));
    struct Case {
        const char* what;
        std::string stream;
    } cases[] = {
        {"nothing", ""},
        {"a header whose check fails", Bytes({0x78, 0x9d, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01})},
        {"not deflate", Bytes({0x79, 0x9c - 0x1a, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01})},
        {"a preset dictionary", Bytes({0x78, 0xbb, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00})},
        {"block type 3", Bytes({0x78, 0x9c, 0x07, 0x00, 0x00, 0x00, 0x00, 0x01})},
        {"a stored length whose complement is wrong",
         Bytes({0x78, 0x01, 0x01, 0x02, 0x00, 0xfd, 0xfe, 'h', 'i', 0x01, 0x3b, 0x00, 0xd2})},
        {"a wrong checksum",
         Bytes({0x78, 0x01, 0x01, 0x02, 0x00, 0xfd, 0xff, 'h', 'i', 0x01, 0x3b, 0x00, 0xd3})},
        {"a copy from before the start", Bytes({0x78, 0x9c, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01})},
        {"cut off before the checksum", good.substr(0, good.size() - 4)},
        {"cut off in the middle", good.substr(0, good.size() / 2)},
        {"bytes after the end", good + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        // The limit lies far above the 5,000 bytes of the good payload, so the damage and not the
        // size has to decide the status.
        EXPECT_EQ(PortableZlibInflate(c.stream, 1u << 20, out), InflateStatus::Damaged);
        EXPECT_EQ(ZlibInflate(c.stream, 1u << 20, out), InflateStatus::Damaged);
    }
    // Any single changed byte is caught, by the codes or at the latest by the checksum.
    for (std::size_t i = 0; i < good.size(); i += 7) {
        std::string changed = good;
        // Flips a single bit of every seventh byte, which touches the header as well as the
        // compressed data.
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        std::string out;
        EXPECT_EQ(PortableZlibInflate(changed, 1u << 20, out), InflateStatus::Damaged) << "byte " << i;
    }
}

// The limit is inclusive: 50,000 bytes fit a limit of 50,000 and fail one of 49,999. Streams from
// both compressors are tried, as they may split the run into matches differently.
TEST(ZlibCodecTest, UnpackingStopsAtTheLimit) {
    const std::string big(50000, 'a');
    const std::string streams[] = {ZlibCompress(big), PortableZlibCompress(big)};
    for (const std::string& stream : streams) {
        std::string out;
        EXPECT_EQ(PortableZlibInflate(stream, 49999, out), InflateStatus::TooLarge);
        // Even when it gives up, the portable decoder must not have produced more than the limit
        // allows.
        EXPECT_LE(out.size(), 49999u);
        EXPECT_EQ(PortableZlibInflate(stream, 50000, out), InflateStatus::Ok) << "exactly the limit is fine";
        EXPECT_EQ(ZlibInflate(stream, 49999, out), InflateStatus::TooLarge);
    }
}

}  // namespace
}  // namespace engine
