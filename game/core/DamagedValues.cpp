/*
 * Turns the value stored under a preference key, whatever its type, into a JSON record and appends
 * it to that key's history in the same store. KeepAside drives this: it builds the record, stamps
 * it, adds it to what EarlierCopies recovers and writes the trimmed list back. The value under the
 * original key stays in place, so KeepAside has to run before that key is overwritten.
 */
#include "game/core/DamagedValues.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/WallClock.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/StringUtils.h"

namespace game {

namespace {

using Json = nlohmann::json;

// Decides whether TextRecord may store a text as it is, since the JSON library's dump throws on a
// string that is not UTF-8. The lead byte fixes how many bytes follow: E2 82 AC builds up 0x2,
// 0x82, then 0x20AC. An empty text passes.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            follow = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(follow) >= n) return false;
        for (int k = 1; k <= follow; ++k) {
            const auto f = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((f & 0xC0) != 0x80) return false;
            code = (code << 6) | (f & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // follow picks the least code point that needs that length: C0 80 decodes to 0, below
        // kLeast[1], and is refused.
        if (code < kLeast[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) {
        // Where char is signed, a byte of 0x80 or more would be negative and index outside kDigits
        // without this cast.
        const auto u = static_cast<unsigned char>(b);
        out.push_back(kDigits[u >> 4]);
        out.push_back(kDigits[u & 0x0F]);
    }
    return out;
}

Json TextRecord(const std::string& text) {
    Json record = {{"type", "text"}};
    if (IsUtf8(text))
        record["value"] = text;
    else
        record["hex"] = Hex(text);
    return record;
}

Json FloatRecord(double v) {
    Json record = {{"type", "float"}};
    // Left as a number, a NaN or an infinity would be dumped as null and lost.
    if (std::isfinite(v))
        record["value"] = v;
    else
        record["value"] = std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    return record;
}

// The copies already kept, or the earlier form of a single copy as its first entry.
Json EarlierCopies(engine::PreferenceStore& store, const std::string& copiesKey) {
    Json copies = Json::array();
    switch (store.TypeOf(copiesKey)) {
        case engine::PrefType::None:
            return copies;
        case engine::PrefType::String: {
            std::string text = store.GetString(copiesKey);
            Json parsed = Json::parse(text, nullptr, false);
            // Being an array is not enough, as a damaged text may itself be a list: "[1,2]" is
            // wrapped as one text record, while "[]" passes as an empty history.
            bool ours = parsed.is_array();
            if (ours) {
                for (const Json& item : parsed)
                    ours = ours && item.is_object() && item.contains("time") && item.contains("type");
            }
            if (ours) return parsed;
            copies.push_back(TextRecord(text));
            copies.back()["time"] = nullptr;
            return copies;
        }
        case engine::PrefType::Int:
            copies.push_back({{"time", nullptr}, {"type", "int"}, {"value", store.GetInt(copiesKey)}});
            return copies;
        case engine::PrefType::Float: {
            Json record = FloatRecord(store.GetDouble(copiesKey));
            record["time"] = nullptr;
            copies.push_back(std::move(record));
            return copies;
        }
    }
    return copies;
}

}  // namespace

std::string DamagedValues::CopiesKey(std::string_view key) {
    return StringUtils::ConnectString({key, KeysHelper::DamagedSuffix});
}

std::string DamagedValues::TimeText(std::int64_t utcMilliseconds) {
    std::int64_t seconds = utcMilliseconds / 1000;
    // Division rounds towards zero, so times before 1970 need a step down: -1 ms becomes second
    // -1, ofDay 86399 and the text 1969-12-31T23:59:59Z.
    if (utcMilliseconds % 1000 < 0) --seconds;
    engine::CivilDate date = engine::CivilFromSeconds(seconds);
    std::int64_t ofDay = seconds % 86400;
    if (ofDay < 0) ofDay += 86400;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day,
                  static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
                  static_cast<int>(ofDay % 60));
    return text;
}

void DamagedValues::KeepAside(engine::PreferenceStore& store, std::string_view key,
                              std::int64_t utcMilliseconds) {
    Json record;
    switch (store.TypeOf(key)) {
        case engine::PrefType::None:
            return;
        case engine::PrefType::Int:
            record = {{"type", "int"}, {"value", store.GetInt(key)}};
            break;
        case engine::PrefType::Float:
            record = FloatRecord(store.GetDouble(key));
            break;
        case engine::PrefType::String:
            record = TextRecord(store.GetString(key));
            break;
    }
    record["time"] = TimeText(utcMilliseconds);
    const std::string copiesKey = CopiesKey(key);
    // The old list must be read before SetString below replaces it. With five copies kept, the new
    // one makes six and the oldest goes; a longer stored list is cut to the limit too.
    Json copies = EarlierCopies(store, copiesKey);
    copies.push_back(std::move(record));
    while (copies.size() > static_cast<std::size_t>(Copies_Max)) copies.erase(copies.begin());
    store.SetString(copiesKey, copies.dump());
}

}  // namespace game
