/*
 * Encrypts and decrypts byte strings with AES in CBC mode, without an outside library.
 * Compile-time field arithmetic builds the two substitution tables; Aes expands a key once and
 * then transforms single blocks in place. PortableCbcCipher checks the sizes, handles padding and
 * carries the chain block from one step to the next.
 */
#include <array>
#include <cstdint>

#include "game/services/AESHelperCipher.h"

// AES (FIPS-197) written out plainly: the cipher carries short login texts a few times a session,
// so clarity wins over speed. The substitution tables are computed at compile time from the field
// arithmetic rather than typed in, so a mistyped entry cannot hide in them.
namespace DeraZezuDOR::aes {

namespace {

using Block = std::array<std::uint8_t, 16>;

// Doubles in the AES field: when the top bit is shifted out, 0x1b is folded back in, so 0x80
// becomes 0x1b.
constexpr std::uint8_t Times2(std::uint8_t b) {
    return static_cast<std::uint8_t>(b << 1 ^ (b & 0x80 ? 0x1b : 0));
}

// Shift-and-add multiplication in which addition is XOR: for b = 3 the result is a ^ Times2(a).
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (; b != 0; b >>= 1, a = Times2(a))
        if (b & 1) product ^= a;
    return product;
}

// The operands widen to int, and the cast drops the bits above the eighth: 0x81 rotated by 1 gives
// 0x03.
constexpr std::uint8_t RotateLeft(std::uint8_t b, int n) {
    return static_cast<std::uint8_t>(b << n | b >> (8 - n));
}

constexpr std::array<std::uint8_t, 256> MakeSbox() {
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        // The multiplicative inverse is x^254 (0 maps to 0), then the affine transform.
        std::uint8_t inverse = 1, power = static_cast<std::uint8_t>(x);
        // Square-and-multiply: 254 has every bit set but the lowest, so the product gathers x^2,
        // x^4 and so on up to x^128. For x = 1 the inverse is 1, and the transform below gives
        // 0x1f ^ 0x63 = 0x7c.
        for (int e = 254; e != 0; e >>= 1, power = Multiply(power, power))
            if (e & 1) inverse = Multiply(inverse, power);
        if (x == 0) inverse = 0;
        box[x] = static_cast<std::uint8_t>(inverse ^ RotateLeft(inverse, 1) ^ RotateLeft(inverse, 2) ^
                                           RotateLeft(inverse, 3) ^ RotateLeft(inverse, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<std::uint8_t, 256> kSbox = MakeSbox();

// Works because the forward table maps no two inputs to the same value, so each slot is filled
// exactly once.
constexpr std::array<std::uint8_t, 256> MakeInverseSbox() {
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) box[kSbox[x]] = static_cast<std::uint8_t>(x);
    return box;
}

constexpr std::array<std::uint8_t, 256> kInverseSbox = MakeInverseSbox();
// Stops the build if a change to the field arithmetic alters these sample entries.
static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xed && kSbox[0xff] == 0x16);

// Holds the expanded round keys for one key. Encrypt and Decrypt only read them, so one object
// serves a whole message.
class Aes {
public:
    // Key of 16, 24 or 32 bytes (checked by the caller).
    explicit Aes(std::string_view key) {
        // nk is the key length in 4-byte words: 4, 6 or 8 give 10, 12 or 14 rounds and 44, 52 or
        // 60 words of round keys.
        const int nk = static_cast<int>(key.size() / 4);
        rounds_ = nk + 6;
        const int words = 4 * (rounds_ + 1);
        for (int i = 0; i < nk * 4; ++i) keys_[i] = static_cast<std::uint8_t>(key[i]);
        std::uint8_t rcon = 1;
        for (int i = nk; i < words; ++i) {
            std::uint8_t t[4];
            for (int k = 0; k < 4; ++k) t[k] = keys_[4 * (i - 1) + k];
            if (i % nk == 0) {
                // Saved because t[0] is overwritten before the rotation needs it for t[3].
                const std::uint8_t first = t[0];
                t[0] = static_cast<std::uint8_t>(kSbox[t[1]] ^ rcon);
                t[1] = kSbox[t[2]];
                t[2] = kSbox[t[3]];
                t[3] = kSbox[first];
                rcon = Times2(rcon);
            } else if (nk > 6 && i % nk == 4) {
                // Reached only with 32-byte keys: the middle word of each group of eight is
                // substituted, without rotation or round constant.
                for (auto& b : t) b = kSbox[b];
            }
            for (int k = 0; k < 4; ++k) keys_[4 * i + k] = keys_[4 * (i - nk) + k] ^ t[k];
        }
    }

    void Encrypt(Block& s) const {
        AddRoundKey(s, 0);
        for (int round = 1; round <= rounds_; ++round) {
            for (auto& b : s) b = kSbox[b];
            ShiftRows(s);
            // The last round leaves out the column mixing, which is why Decrypt skips its inverse
            // at round 0.
            if (round != rounds_) MixColumns(s);
            AddRoundKey(s, round);
        }
    }

    // Undoes Encrypt step by step with the round keys in reverse. The key is added before the
    // inverse mixing; swapping those two would need differently prepared round keys.
    void Decrypt(Block& s) const {
        AddRoundKey(s, rounds_);
        for (int round = rounds_ - 1; round >= 0; --round) {
            InverseShiftRows(s);
            for (auto& b : s) b = kInverseSbox[b];
            AddRoundKey(s, round);
            if (round != 0) InverseMixColumns(s);
        }
    }

private:
    void AddRoundKey(Block& s, int round) const {
        for (int i = 0; i < 16; ++i) s[i] ^= keys_[16 * round + i];
    }

    // The state is column by column: byte (row r, column c) is s[r + 4c].
    static void ShiftRows(Block& s) {
        // The copy is needed because the row is overwritten while being read. Row 1, column 0
        // takes its byte from column 1: s[1] = t[5], and the inverse puts it back with s[5] =
        // t[1].
        const Block t = s;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c) s[r + 4 * c] = t[r + 4 * ((c + r) % 4)];
    }

    static void InverseShiftRows(Block& s) {
        const Block t = s;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c) s[r + 4 * ((c + r) % 4)] = t[r + 4 * c];
    }

    static void MixColumns(Block& s) {
        for (int c = 0; c < 4; ++c) {
            std::uint8_t* a = &s[4 * c];
            // All four inputs are saved first, since each output depends on the whole column.
            const std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
            a[0] = Multiply(a0, 2) ^ Multiply(a1, 3) ^ a2 ^ a3;
            a[1] = a0 ^ Multiply(a1, 2) ^ Multiply(a2, 3) ^ a3;
            a[2] = a0 ^ a1 ^ Multiply(a2, 2) ^ Multiply(a3, 3);
            a[3] = Multiply(a0, 3) ^ a1 ^ a2 ^ Multiply(a3, 2);
        }
    }

    // These factors undo MixColumns. In both directions a column's factors XOR to 1, so a column
    // of four equal bytes passes through unchanged, which makes a quick check.
    static void InverseMixColumns(Block& s) {
        for (int c = 0; c < 4; ++c) {
            std::uint8_t* a = &s[4 * c];
            const std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
            a[0] = Multiply(a0, 14) ^ Multiply(a1, 11) ^ Multiply(a2, 13) ^ Multiply(a3, 9);
            a[1] = Multiply(a0, 9) ^ Multiply(a1, 14) ^ Multiply(a2, 11) ^ Multiply(a3, 13);
            a[2] = Multiply(a0, 13) ^ Multiply(a1, 9) ^ Multiply(a2, 14) ^ Multiply(a3, 11);
            a[3] = Multiply(a0, 11) ^ Multiply(a1, 13) ^ Multiply(a2, 9) ^ Multiply(a3, 14);
        }
    }

    int rounds_ = 0;
    // Sized for the longest schedule, 15 round keys of 16 bytes; shorter keys leave the end
    // unused.
    std::array<std::uint8_t, 16 * 15> keys_{};
};

// The caller must make sure that 16 bytes are available from at onwards.
Block Load(std::string_view bytes, std::size_t at) {
    Block b;
    for (int i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(bytes[at + i]);
    return b;
}

}  // namespace

std::optional<std::string> PortableCbcCipher(std::string_view input, std::string_view key,
                                             std::string_view iv, bool encrypt) {
    if ((key.size() != 16 && key.size() != 24 && key.size() != 32) || iv.size() != 16) return std::nullopt;
    const Aes aes(key);
    Block chain = Load(iv, 0);
    std::string out;
    if (encrypt) {
        // PKCS#7: 1 to 16 bytes, each holding the count; a whole block when the text fills its last.
        std::string padded(input);
        // 5 bytes of text get 11 bytes of value 11; 16 bytes get a further 16.
        const std::size_t pad = 16 - input.size() % 16;
        padded.append(pad, static_cast<char>(pad));
        out.resize(padded.size());
        for (std::size_t at = 0; at < padded.size(); at += 16) {
            Block b = Load(padded, at);
            // Each block is mixed with the previous cipher block, or with the vector for the
            // first, so the blocks must be handled in order.
            for (int i = 0; i < 16; ++i) b[i] ^= chain[i];
            aes.Encrypt(b);
            for (int i = 0; i < 16; ++i) out[at + i] = static_cast<char>(b[i]);
            chain = b;
        }
        return out;
    }
    if (input.empty() || input.size() % 16 != 0) return std::nullopt;
    out.resize(input.size());
    for (std::size_t at = 0; at < input.size(); at += 16) {
        // Kept apart from b, which is decrypted in place, because the next block is chained to the
        // cipher bytes and not to the plain ones.
        const Block cipher = Load(input, at);
        Block b = cipher;
        aes.Decrypt(b);
        for (int i = 0; i < 16; ++i) out[at + i] = static_cast<char>(b[i] ^ chain[i]);
        chain = cipher;
    }
    // out holds at least one block here, so back() is valid and a count of up to 16 cannot reach
    // before its start.
    const auto pad = static_cast<unsigned char>(out.back());
    if (pad == 0 || pad > 16) return std::nullopt;
    for (std::size_t i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
    // One block ending in eleven bytes of value 11 leaves 5 bytes of text; a block made up
    // entirely of padding leaves an empty string, which is still a success.
    out.resize(out.size() - pad);
    return out;
}

}  // namespace DeraZezuDOR::aes
