/*
 * A zlib compressor and decompressor in plain C++, with no library behind them. Inflater reads the
 * header, then block after block through BitReader and two Huffman tables, and accepts the result
 * only if the Adler-32 sum of the output matches. Deflater goes the other way: it gathers tokens
 * (literals and matches) up to a block's limit, builds codes from their counts and writes them
 * through BitWriter. Both sides derive the codes from code lengths alone, so Huffman::Build and
 * CanonicalCodes must number them in the same order.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/store/ZlibCodec.h"

namespace engine {

namespace {

std::uint32_t Adler32(std::string_view bytes) {
    constexpr std::uint32_t kMod = 65521;
    // Starting at 1 makes the sum of no bytes 1 rather than 0. For the single byte 97 both sums
    // become 98, giving 0x00620062.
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
    // The low `count` bits are the unread ones and those above are zero, which lets Take add a new
    // byte with a plain OR.
    std::uint32_t bits = 0;
    int count = 0;
    bool over = false;

    // Loads a byte only when one is needed, so fewer than 8 bits are left over after a call and
    // `pos` is the next byte not yet touched. The calls here ask for at most 13 bits, well inside
    // the 32-bit buffer. Taking 0 bits gives 0 and reads nothing.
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
    // Drops just the rest of the current byte, since Take never holds a whole unread byte back.
    void AlignToByte() {
        bits = 0;
        count = 0;
    }
};

constexpr int kMaxBits = 15;

// A canonical Huffman code as counts per length and the symbols in code order.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    // Room for 288 symbols, the size of the fixed literal code, the largest one built here.
    std::array<std::uint16_t, 288> symbol{};

    // False when the lengths over-subscribe the code. An incomplete code is allowed (a single
    // distance code is common); decoding an unused code then fails.
    bool Build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        if (count[0] == n) return true;  // no codes at all: any use of it fails
        // `left` is the number of codes still free: each further bit doubles it and each symbol
        // takes one. Lengths 1, 1, 2 leave 2 - 2 = 0 and then 0 - 1 = -1, so they are refused.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= count[len];
            if (left < 0) return false;
        }
        // offset[len] is where the symbols of that length begin. Walking the symbols in rising
        // order keeps them sorted within a length, which is how canonical codes are handed out.
        std::array<std::uint16_t, kMaxBits + 1> offset{};
        for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + count[len];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
        return true;
    }

    // The next symbol, or -1 for a code the table does not have.
    int Decode(BitReader& br) const {
        // `first` is the lowest code of the current length and `index` the place of its symbol.
        // With lengths 1, 2, 2 for symbols 0, 1, 2 and the bits 1, 1: at length 1 the code 1 is
        // past the only code, so index becomes 1 and first 2; at length 2 the code 3 is within the
        // two codes from 2, giving symbol[1 + 1] = 2.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>(br.Take(1));
            const int c = count[len];
            if (code - c < first) return symbol[index + (code - first)];
            index += c;
            first += c;
            first <<= 1;
            code <<= 1;
            // A symbol completed with bits from past the end is still returned above, so callers
            // must look at `over` themselves before they rely on it.
            if (br.over) return -1;
        }
        return -1;
    }
};

// Base and extra-bit tables go in pairs: the value is the base plus the extra bits read as a
// number. Length symbol 266 is index 9, base 13 with one extra bit, so it means 13 or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Unpacks one zlib stream into the caller's string. The output is also the window that matches
// copy from, so it must stay whole until the end. After any status but Ok it holds whatever was
// unpacked up to the fault.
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
        // Block type 3 does not exist in deflate; it falls through the three tests and keeps the
        // Damaged status.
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
        // The checksum starts on a byte boundary, most significant byte first. It must be the last
        // thing in the input: bytes after it make the stream Damaged too.
        br_.AlignToByte();
        std::uint32_t adler = 0;
        for (int i = 0; i < 4; ++i) adler = adler << 8 | br_.Take(8);
        if (br_.over || br_.pos != br_.in.size() || adler != Adler32(out_)) return InflateStatus::Damaged;
        return InflateStatus::Ok;
    }

private:
    InflateStatus Stored() {
        // A stored block's lengths and bytes start on a byte boundary, so the bits left after the
        // block type are skipped.
        br_.AlignToByte();
        const unsigned len = br_.Take(8) | br_.Take(8) << 8;
        const unsigned nlen = br_.Take(8) | br_.Take(8) << 8;
        // The length is sent twice, the second time with its bits inverted, so a mismatch shows
        // the damage before anything is copied.
        if (br_.over || len != (~nlen & 0xffffu)) return InflateStatus::Damaged;
        // The bit buffer is empty here, after whole bytes from a boundary, so the block's bytes
        // can be taken straight from the input at `pos`.
        if (br_.in.size() - br_.pos < len) return InflateStatus::Damaged;
        if (out_.size() + len > max_) return InflateStatus::TooLarge;
        out_.append(br_.in.substr(br_.pos, len));
        br_.pos += len;
        return InflateStatus::Ok;
    }

    // The code lengths that deflate sets for blocks without tables of their own. The 30 distance
    // codes of 5 bits leave two of the 32 unused, and Decode fails on those; literal symbols 286
    // and 287 get codes but are refused in Codes.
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
        // The 5-bit fields can say up to 288 and 32. Refusing more than 286 and 30 keeps the index
        // inside `lengths` below.
        if (br_.over || nlen > 286 || ndist > 30) return InflateStatus::Damaged;
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        // Used twice: first for the 19 lengths of the code that the table is written in, then for
        // the table itself. Build has copied what it needs by then, and the table has at least 258
        // entries, so it overwrites the first use completely.
        std::uint8_t lengths[286 + 30] = {};
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(br_.Take(3));
        Huffman lencode;
        if (!lencode.Build(lengths, 19)) return InflateStatus::Damaged;
        int index = 0;
        // Literal and distance lengths form one run, and a repeat may cross from one to the other.
        // Every symbol moves the index forward, so the loop ends even on zeros read past the end;
        // the check in Codes then finds that.
        while (index < nlen + ndist) {
            int symbol = lencode.Decode(br_);
            if (symbol < 0) return InflateStatus::Damaged;
            if (symbol < 16) {
                lengths[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeat = 0;
            int times = 0;
            // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros, and 18 writes
            // 11 to 138 zeros.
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

    // Decodes symbols with lit_ and dist_, which the caller must have built for this block, until
    // the end-of-block symbol 256.
    InflateStatus Codes() {
        for (;;) {
            int symbol = lit_.Decode(br_);
            if (symbol < 0 || br_.over) return InflateStatus::Damaged;
            if (symbol < 256) {
                // The limit is tested before each write, so a payload of exactly max_ bytes is
                // accepted and the output never grows beyond it.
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
            // A match may not reach back before the first byte of the output. It may reach into
            // earlier blocks, as out_ runs on across them.
            if (br_.over || dist > out_.size()) return InflateStatus::Damaged;
            if (out_.size() + len > max_) return InflateStatus::TooLarge;
            // Byte by byte: a copy may overlap the bytes it writes (a run).
            std::size_t from = out_.size() - dist;
            // With distance 1 and length 5 the last byte is written five more times, each copy
            // reading the one before.
            for (std::size_t i = 0; i < len; ++i) out_ += out_[from + i];
        }
    }

    BitReader br_;
    std::size_t max_;
    std::string& out_;
    // Rebuilt for each compressed block; a stored block leaves them unused.
    Huffman lit_, dist_;
};

// Writes bits least significant first; Huffman codes go most significant bit first, so they are
// reversed on the way in.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // The value must fit in n bits, since higher ones would spill into what follows. Fewer than 8
    // bits wait between calls. Put(1, 1) and then Put(2, 2) leave 1 | 2 << 1 = 5 in the buffer.
    void Put(unsigned value, int n) {
        bits_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += n;
        while (count_ >= 8) {
            out_ += static_cast<char>(bits_ & 0xff);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void PutCode(unsigned code, int length) {
        // Code 6 (110) of length 3 becomes 3 (011), so its top bit is the first one written.
        unsigned reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= (code >> i & 1u) << (length - 1 - i);
        Put(reversed, length);
    }
    // Fills the last byte up with zero bits. Anything appended to the output directly, such as the
    // checksum, has to come after this.
    void Finish() {
        if (count_ > 0) out_ += static_cast<char>(bits_ & 0xff);
        bits_ = 0;
        count_ = 0;
    }

private:
    std::string& out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// Code lengths of at most `limit` bits for the given symbol counts (a Huffman code; when it comes
// out too deep, the counts are flattened and it is built again). Every used symbol gets a length;
// at least two symbols get one, so the code is complete.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> counts, int limit) {
    const std::size_t n = counts.size();
    int used = 0;
    for (std::uint32_t c : counts) used += c != 0;
    // Unused symbols are given a count of 1 until two are in use: a lone symbol would be the root
    // of the tree and get length 0, which means no code.
    for (std::size_t s = 0; used < 2 && s < n; ++s)
        if (counts[s] == 0) {
            counts[s] = 1;
            ++used;
        }
    for (;;) {
        // Nodes 0..n-1 are the symbols, the rest are joins; a simple queue of (count, node).
        std::vector<std::pair<std::uint64_t, int>> heap;
        std::vector<int> parent(2 * n, -1);
        for (std::size_t s = 0; s < n; ++s)
            if (counts[s] != 0) heap.emplace_back(counts[s], static_cast<int>(s));
        auto greater = [](const auto& a, const auto& b) { return a > b; };
        std::make_heap(heap.begin(), heap.end(), greater);
        int next = static_cast<int>(n);
        // Joins the two rarest nodes until one is left. Counts 5, 1, 1 join 1 + 1 = 2, then 2 + 5
        // = 7, which gives lengths 1, 2, 2. Equal counts are settled by node number, so the same
        // counts give the same code.
        while (heap.size() > 1) {
            std::pop_heap(heap.begin(), heap.end(), greater);
            auto a = heap.back();
            heap.pop_back();
            std::pop_heap(heap.begin(), heap.end(), greater);
            auto b = heap.back();
            heap.pop_back();
            parent[a.second] = parent[b.second] = next;
            heap.emplace_back(a.first + b.first, next++);
            std::push_heap(heap.begin(), heap.end(), greater);
        }
        std::vector<std::uint8_t> lengths(n, 0);
        int deepest = 0;
        for (std::size_t s = 0; s < n; ++s) {
            if (counts[s] == 0) continue;
            int depth = 0;
            // A symbol's code length is its number of steps up to the root, the one node without a
            // parent.
            for (int node = static_cast<int>(s); parent[node] != -1; node = parent[node]) ++depth;
            lengths[s] = static_cast<std::uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        // Halving brings the counts closer together, and the | 1 keeps a used symbol from falling
        // to 0 and losing its code: 1000 becomes 501, 1 stays 1. At worst all counts reach 1 and
        // the tree is as flat as it can be: 9 levels for 286 symbols, 5 for 19, within the limits
        // used here.
        for (std::uint32_t& c : counts)
            if (c != 0) c = (c >> 1) | 1u;
    }
}

// Canonical codes for the lengths, as deflate defines them.
std::vector<std::uint16_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::array<std::uint16_t, kMaxBits + 2> count{}, next{};
    for (std::uint8_t l : lengths) ++count[l];
    // Symbols without a code must not shift the first code of length 1.
    count[0] = 0;
    std::uint16_t code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        // The first code of a length follows the last one of the length before, with a zero bit
        // added. Lengths 1, 2, 2 give next[1] = 0 and next[2] = (0 + 1) << 1 = 2, so the codes are
        // 0, 10 and 11.
        code = static_cast<std::uint16_t>((code + count[bits - 1]) << 1);
        next[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

// The index into kLengthBase of the largest base not above the length: 14 gives 9, whose base is
// 13. The length must be from 3 to 258, or the search runs off the front of the table.
int LengthSymbol(int length) {
    // 258 has a symbol of its own without extra bits; the search would settle on base 227 with 31
    // in its extra bits.
    if (length == 258) return 28;
    int i = 27;
    while (kLengthBase[i] > length) --i;
    return i;
}

// The same search for distances, which must be from 1 to 32768.
int DistanceSymbol(int distance) {
    int i = 29;
    while (kDistBase[i] > distance) --i;
    return i;
}

// Deflate with matches found through hash chains and one Huffman code per block, made for the
// block's own symbol counts.
class Deflater {
public:
    explicit Deflater(std::string_view in) : in_(in), bits_(out_) {}

    // Call it once per object: it moves the finished output away.
    std::string Run() {
        out_ += static_cast<char>(0x78);  // deflate, 32 KiB window
        out_ += static_cast<char>(0xda);  // best compression, header check
        // `head` has the latest position for each hash and `prev` links a position to the one
        // before it with the same hash. `prev` is a ring of kWindow entries, so a slot is reused
        // only once its old position is out of a match's reach.
        std::vector<int> head(kHashSize, -1), prev(kWindow, -1);
        std::size_t pos = 0;
        // The body runs at least once, so an empty input still gets the final block the format
        // needs.
        do {
            tokens_.clear();
            while (pos < in_.size() && tokens_.size() < kBlockTokens) {
                int bestLength = 0, bestDistance = 0;
                if (pos + 3 <= in_.size()) {
                    const unsigned h = Hash(pos);
                    int candidate = head[h];
                    const std::size_t most = std::min<std::size_t>(258, in_.size() - pos);
                    for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                        const std::size_t distance = pos - static_cast<std::size_t>(candidate);
                        // Positions only get older along the chain, so the first one out of the
                        // window ends the search.
                        if (distance > kWindow) break;
                        std::size_t length = 0;
                        while (length < most && in_[candidate + length] == in_[pos + length]) ++length;
                        if (static_cast<int>(length) > bestLength) {
                            bestLength = static_cast<int>(length);
                            bestDistance = static_cast<int>(distance);
                            if (length == most) break;
                        }
                        candidate = prev[static_cast<std::size_t>(candidate) % kWindow];
                    }
                }
                const std::size_t advance = bestLength >= 3 ? static_cast<std::size_t>(bestLength) : 1;
                if (bestLength >= 3)
                    tokens_.push_back(
                        {static_cast<std::uint16_t>(bestLength), static_cast<std::uint16_t>(bestDistance)});
                else
                    tokens_.push_back({static_cast<unsigned char>(in_[pos]), 0});
                // Positions inside a match are entered too, so later matches can start there. The
                // last two positions of the input have no three bytes to hash and are only stepped
                // over.
                for (std::size_t i = 0; i < advance; ++i, ++pos) {
                    if (pos + 3 > in_.size()) continue;
                    const unsigned h = Hash(pos);
                    prev[pos % kWindow] = head[h];
                    head[h] = static_cast<int>(pos);
                }
            }
            Block(pos == in_.size());
        } while (pos < in_.size());
        bits_.Finish();
        const std::uint32_t adler = Adler32(in_);
        for (int shift = 24; shift >= 0; shift -= 8) out_ += static_cast<char>(adler >> shift & 0xff);
        return std::move(out_);
    }

private:
    struct Token {
        std::uint16_t value;     // a literal byte, or a match's length
        std::uint16_t distance;  // 0 for a literal
    };

    static constexpr std::size_t kWindow = 32768;
    static constexpr std::size_t kHashSize = 1u << 15;
    static constexpr int kMaxChain = 128;
    static constexpr std::size_t kBlockTokens = 1u << 16;

    unsigned Hash(std::size_t pos) const {
        const unsigned v = static_cast<unsigned char>(in_[pos]) << 16 |
                           static_cast<unsigned char>(in_[pos + 1]) << 8 |
                           static_cast<unsigned char>(in_[pos + 2]);
        // The shift leaves 15 of the 32 bits, so the result is below kHashSize.
        return (v * 2654435761u) >> 17;
    }

    // Writes the tokens as one block with its own tables, in the order Inflater::Dynamic and Codes
    // read them. The tokens are gone through twice: to count the symbols, then to write them with
    // the codes made from those counts.
    void Block(bool last) {
        std::vector<std::uint32_t> litCounts(286, 0), distCounts(30, 0);
        for (const Token& t : tokens_) {
            if (t.distance == 0) {
                ++litCounts[t.value];
            } else {
                ++litCounts[257 + LengthSymbol(t.value)];
                ++distCounts[DistanceSymbol(t.distance)];
            }
        }
        // The end mark is written once per block and needs a code although no token stands for it.
        litCounts[256] = 1;
        const std::vector<std::uint8_t> litLengths = CodeLengths(litCounts, kMaxBits);
        // A block without matches still gets two distance codes here, as CodeLengths gives at
        // least two symbols a length.
        const std::vector<std::uint8_t> distLengths = CodeLengths(distCounts, kMaxBits);
        const std::vector<std::uint16_t> litCodes = CanonicalCodes(litLengths);
        const std::vector<std::uint16_t> distCodes = CanonicalCodes(distLengths);

        // Unused symbols at the end are left out, but the header cannot express fewer than 257
        // literal lengths or 1 distance length.
        int nlit = 286, ndist = 30;
        while (nlit > 257 && litLengths[nlit - 1] == 0) --nlit;
        while (ndist > 1 && distLengths[ndist - 1] == 0) --ndist;
        // The lengths themselves, written plainly (no run codes) with a code of their own.
        std::vector<std::uint8_t> all(litLengths.begin(), litLengths.begin() + nlit);
        all.insert(all.end(), distLengths.begin(), distLengths.begin() + ndist);
        std::vector<std::uint32_t> lengthCounts(19, 0);
        for (std::uint8_t l : all) ++lengthCounts[l];
        // These lengths are sent in 3 bits each, so none may be above 7.
        const std::vector<std::uint8_t> lengthLengths = CodeLengths(lengthCounts, 7);
        const std::vector<std::uint16_t> lengthCodes = CanonicalCodes(lengthLengths);
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        // kOrder puts the seldom used lengths last, so their zeros can be dropped. The count is
        // sent less 4, which is why it stops there.
        int nlen = 19;
        while (nlen > 4 && lengthLengths[kOrder[nlen - 1]] == 0) --nlen;

        bits_.Put(last ? 1 : 0, 1);
        bits_.Put(2, 2);
        bits_.Put(static_cast<unsigned>(nlit - 257), 5);
        bits_.Put(static_cast<unsigned>(ndist - 1), 5);
        bits_.Put(static_cast<unsigned>(nlen - 4), 4);
        for (int i = 0; i < nlen; ++i) bits_.Put(lengthLengths[kOrder[i]], 3);
        for (std::uint8_t l : all) bits_.PutCode(lengthCodes[l], lengthLengths[l]);
        for (const Token& t : tokens_) {
            if (t.distance == 0) {
                bits_.PutCode(litCodes[t.value], litLengths[t.value]);
                continue;
            }
            // A match is its length symbol, the length's extra bits, its distance symbol and the
            // distance's extra bits. A length of 14 writes symbol 266 and then 14 - 13 = 1 in one
            // bit.
            const int ls = LengthSymbol(t.value);
            bits_.PutCode(litCodes[257 + ls], litLengths[257 + ls]);
            bits_.Put(static_cast<unsigned>(t.value - kLengthBase[ls]), kLengthExtra[ls]);
            const int ds = DistanceSymbol(t.distance);
            bits_.PutCode(distCodes[ds], distLengths[ds]);
            bits_.Put(static_cast<unsigned>(t.distance - kDistBase[ds]), kDistExtra[ds]);
        }
        bits_.PutCode(litCodes[256], litLengths[256]);
    }

    std::string_view in_;
    // bits_ appends to this string by reference. Run also writes to it directly, but only before
    // the first block and after Finish, when no bits are waiting.
    std::string out_;
    BitWriter bits_;
    std::vector<Token> tokens_;
};

}  // namespace

std::string PortableZlibCompress(std::string_view bytes) {
    Deflater deflater(bytes);
    return deflater.Run();
}

// Whatever `out` held before is cleared, even when the stream proves damaged at its first byte.
InflateStatus PortableZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out) {
    return Inflater(bytes, payloadMax, out).Run();
}

}  // namespace engine
