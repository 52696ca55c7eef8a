// The stored integer lists are read by a parser of their own, for speed; it must accept exactly the
// JSON arrays of integers that fit an int, with the same values a JSON library reads.
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/core/IntListText.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int> values;
    bool ok = game::ParseIntArray(text, values);

    // The JSON library stops reading at a NUL byte; JSON allows none outside a text, and a list of
    // integers holds no text, so a NUL anywhere makes the list unreadable.
    bool hasNul = text.find('\0') != std::string_view::npos;
    nlohmann::json reference = nlohmann::json::parse(text, nullptr, false);
    bool referenceOk = !hasNul && reference.is_array();
    std::vector<int> expected;
    if (referenceOk) {
        for (const nlohmann::json& item : reference) {
            if (item.is_number_unsigned() &&
                item.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) {
                expected.push_back(static_cast<int>(item.get<std::uint64_t>()));
            } else if (item.is_number_integer() && !item.is_number_unsigned() &&
                       item.get<std::int64_t>() >= INT_MIN && item.get<std::int64_t>() <= INT_MAX) {
                expected.push_back(static_cast<int>(item.get<std::int64_t>()));
            } else {
                referenceOk = false;
                break;
            }
        }
    }
    FUZZ_CHECK(ok == referenceOk, "accepts exactly the JSON arrays of ints");
    if (ok) FUZZ_CHECK(values == expected, "reads the values JSON reads");
    return 0;
}
