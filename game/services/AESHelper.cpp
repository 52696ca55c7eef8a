/*
 * Wraps the block cipher in Base64 text and supplies the key and vector where the caller gives
 * none. The shorter overloads fill in the missing values from Settings() and pass on to the
 * three-argument forms. Encryption runs the cipher and then encodes; decryption decodes, checks
 * the length and then runs the cipher. A failure at any step comes back as an empty optional.
 */
#include "game/services/AESHelper.h"

#include "engine/core/Runtime.h"
#include "game/core/GameSettings.h"
#include "game/services/AESHelperCipher.h"

namespace DeraZezuDOR {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 16 bytes need 24, and 32 need 44.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter: a negative char would be sign-extended and set bits
        // belonging to its neighbours.
        unsigned n =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes are left over. "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        unsigned n = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) n |= (unsigned char)bytes[i + 1] << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Gives the 6-bit value of a character, or -1 for any other, '=' included; FromBase64 handles
// padding before calling it.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict standard Base64: whole quads, padding only at the end, no other characters.
std::optional<std::string> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = Sextet(text[i]), b = Sextet(text[i + 1]);
        // -2 marks padding, accepted only in the last quad, and -1 marks a bad character.
        int c = text[i + 2] == '=' && last ? -2 : Sextet(text[i + 2]);
        int d = text[i + 3] == '=' && last ? -2 : Sextet(text[i + 3]);
        // The final test rejects a quad such as "TQ=A", where a character follows padding.
        if (a < 0 || b < 0 || c == -1 || d == -1 || (c == -2 && d != -2)) return std::nullopt;
        unsigned n =
            unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c < 0 ? 0 : c) << 6 | unsigned(d < 0 ? 0 : d);
        out += char(n >> 16 & 255);
        if (c >= 0) out += char(n >> 8 & 255);
        if (d >= 0) out += char(n & 255);
    }
    return out;
}

// Falls back on default settings when there is no current runtime or it holds no settings, so the
// helpers also work outside a running game.
const game::GameSettings& Settings() {
    static const game::GameSettings defaults;
    const game::GameSettings* s =
        engine::Runtime::HasCurrent() ? engine::Runtime::Current().Find<game::GameSettings>() : nullptr;
    return s ? *s : defaults;
}

}  // namespace

std::optional<std::string> AESHelper::Encrypt(std::string_view str, std::string_view key,
                                              std::string_view iv) {
    std::optional<std::string> bytes = aes::CbcCipher(str, key, iv, true);
    if (!bytes) return std::nullopt;
    return ToBase64(*bytes);
}

std::optional<std::string> AESHelper::Decrypt(std::string_view str, std::string_view key,
                                              std::string_view iv) {
    std::optional<std::string> bytes = FromBase64(str);
    // Empty text decodes to zero bytes and is refused here, because padded cipher text has at
    // least one block.
    if (!bytes || bytes->empty() || bytes->size() % 16 != 0) return std::nullopt;
    return aes::CbcCipher(*bytes, key, iv, false);
}

std::optional<std::string> AESHelper::Encrypt(std::string_view str) {
    return Encrypt(str, Settings().cipherKey, Settings().cipherIv);
}

std::optional<std::string> AESHelper::Decrypt(std::string_view str) {
    return Decrypt(str, Settings().cipherKey, Settings().cipherIv);
}

std::optional<std::string> AESHelper::Encrypt(std::string_view str, std::string_view key) {
    return Encrypt(str, key, Settings().cipherIv);
}

std::optional<std::string> AESHelper::Decrypt(std::string_view str, std::string_view key) {
    return Decrypt(str, key, Settings().cipherIv);
}

}  // namespace DeraZezuDOR
