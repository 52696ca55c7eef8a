/*
 * Appends JSON tokens to the caller's string as they arrive, with no look back at the text. Commas
 * depend on two pieces of state: first_, one flag for each open object, and afterKey_, set between
 * a key and its value. Key, the Value overloads and BeginObject call Separate before writing,
 * which settles the comma. Strings pass through AppendString, which copies valid UTF-8 unchanged
 * and leaves the error for bad text to nlohmann.
 */
#include "sdk/analytics/JsonWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sdk {

namespace {

// Length of the well-formed UTF-8 sequence at the start of s (Unicode's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto inRange = [&](std::size_t i, unsigned lo, unsigned hi) {
        // The size test comes first, so a sequence cut off by the end of the text gives 0 instead
        // of reading past it.
        return i < s.size() && byte(i) >= lo && byte(i) <= hi;
    };
    // Needs a non-empty s; AppendString calls this with at least one byte left.
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 would encode values below 0x80 in two bytes, so the range starts at
    // 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0 a second byte below 0xA0 would encode a value under U+0800, which fits two
        // bytes; after 0xED one above 0x9F would fall in the surrogates from U+D800.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 90 80 80 is U+10000, the lowest four-byte value, and F4 8F BF BF is U+10FFFF, the
        // highest.
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

void JsonWriter::AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text.substr(i));
            if (length == 0) {
                // Takes back the opening quote and whatever was copied of this text, so out ends
                // where it did before the call when the exception leaves.
                out.resize(start);
                // nlohmann's own check throws its exception with its message.
                (void)nlohmann::json(text).dump();
                // Not reached: both checks follow the same table. Should they ever differ, the
                // text is still the library's.
                out += nlohmann::json(text).dump();
                return;
            }
            out.append(text.data() + i, length);
            i += length;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    const char escaped[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    out.append(escaped, sizeof escaped);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// For {"a":1,"b":2} the key a clears the object's first flag, the value 1 uses up afterKey_
// without a comma, and the key b finds the flag cleared and writes one. At depth 0 there is no
// object to separate in.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (!first_[depth_ - 1]) out_ += ',';
    first_[depth_ - 1] = false;
}

void JsonWriter::BeginObject() {
    assert(depth_ < kMaxDepth && "JsonWriter: objects nest deeper than kMaxDepth");
    // Must run before depth_ grows, because the comma belongs to the enclosing object. The new
    // level then starts as empty, whatever an earlier object at that depth left in its flag.
    Separate();
    out_ += '{';
    first_[depth_++] = true;
}

void JsonWriter::EndObject() {
    assert(depth_ > 0 && !afterKey_ && "JsonWriter: EndObject without an open object or after a key");
    --depth_;
    out_ += '}';
}

void JsonWriter::Key(std::string_view key) {
    assert(depth_ > 0 && !afterKey_ && "JsonWriter: a key outside an object or after a key");
    Separate();
    AppendString(out_, key);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::Value(std::string_view text) {
    Separate();
    AppendString(out_, text);
}

void JsonWriter::Value(double number) {
    Separate();
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    // The library's own shortest-form conversion, so the digits are the ones dump() writes.
    char digits[64];
    // The conversion writes no terminator and returns the end of the digits, which gives the
    // length.
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, static_cast<std::size_t>(end - digits));
}

void JsonWriter::Value(std::int64_t number) {
    Separate();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void JsonWriter::Value(std::nullptr_t) {
    Separate();
    out_ += "null";
}

}  // namespace sdk
