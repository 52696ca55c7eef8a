#include <array>
#include <cstdint>

#include "engine/store/ZlibCodec.h"

namespace engine {

namespace {

std::uint32_t Adler32(std::string_view bytes) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1, b = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
        const std::size_t end = std::min(bytes.size(), i + 5552);
        for (; i < end; ++i) {
            a += static_cast<unsigned char>(bytes[i]);
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return b << 16 | a;
}

// Reads bits least significant first, as deflate packs them. Reading past the end sets `over`
// and gives zeros, so a cut-off stream is found by one check where it matters.
struct BitReader {
    std::string_view in;
    std::size_t pos = 0;
    std::uint32_t bits = 0;
    int count = 0;
    bool over = false;

    unsigned Take(int n) {
        while (count < n) {
            std::uint32_t byte = 0;
            if (pos < in.size())
                byte = static_cast<unsigned char>(in[pos++]);
            else
                over = true;
            bits |= byte << count;
            count += 8;
        }
        const unsigned v = bits & ((1u << n) - 1u);
        bits >>= n;
        count -= n;
        return v;
    }
    void AlignToByte() {
        bits = 0;
        count = 0;
    }
};

constexpr int kMaxBits = 15;

// A canonical Huffman code as counts per length and the symbols in code order.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 288> symbol{};

    // False when the lengths over-subscribe the code. An incomplete code is allowed (a single
    // distance code is common); decoding an unused code then fails.
    bool Build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        if (count[0] == n) return true;  // no codes at all: any use of it fails
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= count[len];
            if (left < 0) return false;
        }
        std::array<std::uint16_t, kMaxBits + 1> offset{};
        for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + count[len];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
        return true;
    }

    // The next symbol, or -1 for a code the table does not have.
    int Decode(BitReader& br) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>(br.Take(1));
            const int c = count[len];
            if (code - c < first) return symbol[index + (code - first)];
            index += c;
            first += c;
            first <<= 1;
            code <<= 1;
            if (br.over) return -1;
        }
        return -1;
    }
};

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    Inflater(std::string_view in, std::size_t payloadMax, std::string& out)
        : br_{in}, max_(payloadMax), out_(out) {}

    InflateStatus Run() {
        out_.clear();
        const unsigned cmf = br_.Take(8), flg = br_.Take(8);
        // Method 8 (deflate), a window of at most 32 KiB, the header check, no preset dictionary.
        if (br_.over || (cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 32) != 0)
            return InflateStatus::Damaged;
        bool last = false;
        while (!last) {
            last = br_.Take(1) == 1;
            const unsigned type = br_.Take(2);
            InflateStatus s = InflateStatus::Damaged;
            if (type == 0)
                s = Stored();
            else if (type == 1)
                s = Fixed();
            else if (type == 2)
                s = Dynamic();
            if (s != InflateStatus::Ok) return s;
            if (br_.over) return InflateStatus::Damaged;
        }
        br_.AlignToByte();
        std::uint32_t adler = 0;
        for (int i = 0; i < 4; ++i) adler = adler << 8 | br_.Take(8);
        if (br_.over || br_.pos != br_.in.size() || adler != Adler32(out_)) return InflateStatus::Damaged;
        return InflateStatus::Ok;
    }

private:
    InflateStatus Stored() {
        br_.AlignToByte();
        const unsigned len = br_.Take(8) | br_.Take(8) << 8;
        const unsigned nlen = br_.Take(8) | br_.Take(8) << 8;
        if (br_.over || len != (~nlen & 0xffffu)) return InflateStatus::Damaged;
        if (br_.in.size() - br_.pos < len) return InflateStatus::Damaged;
        if (out_.size() + len > max_) return InflateStatus::TooLarge;
        out_.append(br_.in.substr(br_.pos, len));
        br_.pos += len;
        return InflateStatus::Ok;
    }

    InflateStatus Fixed() {
        std::uint8_t lengths[288 + 30];
        int s = 0;
        for (; s < 144; ++s) lengths[s] = 8;
        for (; s < 256; ++s) lengths[s] = 9;
        for (; s < 280; ++s) lengths[s] = 7;
        for (; s < 288; ++s) lengths[s] = 8;
        for (int d = 0; d < 30; ++d) lengths[288 + d] = 5;
        lit_.Build(lengths, 288);
        dist_.Build(lengths + 288, 30);
        return Codes();
    }

    InflateStatus Dynamic() {
        const int nlen = static_cast<int>(br_.Take(5)) + 257;
        const int ndist = static_cast<int>(br_.Take(5)) + 1;
        const int ncode = static_cast<int>(br_.Take(4)) + 4;
        if (br_.over || nlen > 286 || ndist > 30) return InflateStatus::Damaged;
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::uint8_t lengths[286 + 30] = {};
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(br_.Take(3));
        Huffman lencode;
        if (!lencode.Build(lengths, 19)) return InflateStatus::Damaged;
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = lencode.Decode(br_);
            if (symbol < 0) return InflateStatus::Damaged;
            if (symbol < 16) {
                lengths[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeat = 0;
            int times = 0;
            if (symbol == 16) {
                if (index == 0) return InflateStatus::Damaged;  // nothing to repeat
                repeat = lengths[index - 1];
                times = 3 + static_cast<int>(br_.Take(2));
            } else if (symbol == 17) {
                times = 3 + static_cast<int>(br_.Take(3));
            } else {
                times = 11 + static_cast<int>(br_.Take(7));
            }
            if (index + times > nlen + ndist) return InflateStatus::Damaged;
            while (times-- > 0) lengths[index++] = repeat;
        }
        if (lengths[256] == 0) return InflateStatus::Damaged;  // no end-of-block code
        if (!lit_.Build(lengths, nlen) || !dist_.Build(lengths + nlen, ndist)) return InflateStatus::Damaged;
        return Codes();
    }

    InflateStatus Codes() {
        for (;;) {
            int symbol = lit_.Decode(br_);
            if (symbol < 0 || br_.over) return InflateStatus::Damaged;
            if (symbol < 256) {
                if (out_.size() >= max_) return InflateStatus::TooLarge;
                out_ += static_cast<char>(symbol);
                continue;
            }
            if (symbol == 256) return InflateStatus::Ok;
            symbol -= 257;
            if (symbol >= 29) return InflateStatus::Damaged;
            const std::size_t len = kLengthBase[symbol] + br_.Take(kLengthExtra[symbol]);
            const int d = dist_.Decode(br_);
            if (d < 0 || d >= 30) return InflateStatus::Damaged;
            const std::size_t dist = kDistBase[d] + br_.Take(kDistExtra[d]);
            if (br_.over || dist > out_.size()) return InflateStatus::Damaged;
            if (out_.size() + len > max_) return InflateStatus::TooLarge;
            // Byte by byte: a copy may overlap the bytes it writes (a run).
            std::size_t from = out_.size() - dist;
            for (std::size_t i = 0; i < len; ++i) out_ += out_[from + i];
        }
    }

    BitReader br_;
    std::size_t max_;
    std::string& out_;
    Huffman lit_, dist_;
};

}  // namespace

std::string PortableZlibCompress(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 65535 * 5 + 11);
    out += static_cast<char>(0x78);  // deflate, 32 KiB window
    out += static_cast<char>(0x01);  // fastest level, header check
    std::size_t pos = 0;
    do {
        const std::size_t len = std::min<std::size_t>(bytes.size() - pos, 65535);
        const bool last = pos + len == bytes.size();
        out += static_cast<char>(last ? 1 : 0);  // a stored block; its header is padded to the byte
        out += static_cast<char>(len & 0xff);
        out += static_cast<char>(len >> 8);
        out += static_cast<char>(~len & 0xff);
        out += static_cast<char>(~len >> 8 & 0xff);
        out.append(bytes.substr(pos, len));
        pos += len;
    } while (pos < bytes.size());
    const std::uint32_t adler = Adler32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(adler >> shift & 0xff);
    return out;
}

InflateStatus PortableZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out) {
    return Inflater(bytes, payloadMax, out).Run();
}

}  // namespace engine
