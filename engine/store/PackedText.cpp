/*
 * Wraps a payload as a single line of text and unwraps it again. Packing compresses first and
 * encodes the result; unpacking drops blanks, checks the head, the version and the end mark, and
 * only then decodes and inflates. Going from the outside in lets each check name its own kind of
 * damage in the error text.
 */
#include "engine/store/PackedText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/store/ZlibCodec.h"

namespace engine {

namespace {

constexpr std::string_view kEndMark = ":end";
// SextetOf is the inverse of this table and must change with it: index 26 is 'a', 52 is '0'.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Turns the codec's status into the message a person reads; only a text that is too large is told
// apart from a damaged one.
bool Inflate(std::string_view bytes, std::size_t payloadMax, std::string& out, std::string& error) {
    switch (ZlibInflate(bytes, payloadMax, out)) {
        case InflateStatus::Ok:
            return true;
        case InflateStatus::TooLarge:
            error = "the text unpacks to more than " + std::to_string(payloadMax) + " bytes: it is too large";
            return false;
        case InflateStatus::Damaged:
            break;
    }
    error = "the text is damaged: its contents do not unpack (a character changed or missing?)";
    return false;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // A part group counts as a whole one: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte "M" (0x4D) gives v = 0x4D0000,
        // sextets 19 and 16, and so "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// An empty text decodes to no bytes and counts as valid. After a false return, out may hold the
// bytes decoded before the fault.
bool Base64Decode(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int s[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding is accepted only in the last two places of the last group. It stands for
            // zero bits, and its count says how many bytes to leave out: "TQ==" has two and gives
            // one byte.
            if (c == '=' && last && k >= 2) {
                s[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return false;  // a character after the padding
            s[k] = SextetOf(c);
            if (s[k] < 0) return false;
        }
        unsigned v = static_cast<unsigned>(s[0] << 18 | s[1] << 12 | s[2] << 6 | s[3]);
        out += static_cast<char>(v >> 16 & 0xff);
        if (padding < 2) out += static_cast<char>(v >> 8 & 0xff);
        if (padding < 1) out += static_cast<char>(v & 0xff);
        // Bits below the last whole byte must be zero, so each text has one form only.
        if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) return false;
    }
    return true;
}

// The version must be from 0 to 999999999: UnpackText refuses a minus sign and more than nine
// digits.
std::string PackText(std::string_view name, int version, std::string_view payload) {
    std::string out(name);
    out += '/';
    out += std::to_string(version);
    out += ':';
    out += Base64Encode(ZlibCompress(payload));
    out += kEndMark;
    return out;
}

bool UnpackText(std::string_view text, std::string_view name, UnpackedText& out, std::string& error,
                std::size_t payloadMax) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) compact += c;
    // The name must hold no blanks: they are gone from the compacted text but would remain in this
    // head.
    const std::string head = std::string(name) + "/";
    if (compact.empty()) {
        error = "the text is empty";
        return false;
    }
    if (compact.compare(0, head.size(), head) != 0) {
        error = "the text does not start with \"" + head + "\": it is not a " + std::string(name) + " text";
        return false;
    }
    std::size_t colon = compact.find(':', head.size());
    std::string_view versionText = std::string_view(compact).substr(
        head.size(), colon == std::string::npos ? std::string::npos : colon - head.size());
    // Nine digits at most, so the value fits an int before atoi sees it.
    const bool digits = !versionText.empty() && versionText.size() <= 9 &&
                        versionText.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || colon == std::string::npos) {
        error = "the text's format version is not a number";
        return false;
    }
    // Set before the remaining checks, so the caller learns the version even of a text that proves
    // cut off or damaged.
    out.version = std::atoi(std::string(versionText).c_str());
    // The length check keeps the version's colon from doubling as the end mark's: "N/1:end" has 7
    // characters where 3 + 1 + 4 = 8 are needed, so it counts as cut off.
    if (compact.size() < colon + 1 + kEndMark.size() ||
        compact.compare(compact.size() - kEndMark.size(), kEndMark.size(), kEndMark) != 0) {
        error = "the text is cut off: its end mark \"" + std::string(kEndMark) + "\" is missing";
        return false;
    }
    std::string_view body =
        std::string_view(compact).substr(colon + 1, compact.size() - kEndMark.size() - colon - 1);
    std::string compressed;
    if (!Base64Decode(body, compressed)) {
        error = "the text is damaged: it is not Base64 between the version and the end mark";
        return false;
    }
    return Inflate(compressed, payloadMax, out.payload, error);
}

}  // namespace engine
