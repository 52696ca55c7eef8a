#pragma once
// Keeps stored values the game cannot use aside, so that overwriting them loses nothing a person could
// still read. The copies of a key live under key + "_damaged" as the text of a JSON array, oldest
// first, the last Copies_Max of them:
//   [{"time":"2026-12-24T21:53:03Z","type":"text","value":"[1,2"}, {"time":…,"type":"int","value":7}]
// "type" is "int", "float" or "text"; a text that is not UTF-8 is given as "hex" (two hex digits a
// byte) instead of "value", and a float that JSON cannot hold (NaN, infinities) as its text ("nan",
// "inf", "-inf"). A copy under that key in any other form, as earlier versions left it, is kept as
// the first entry, without a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace game {

class DamagedValues {
public:
    static constexpr int Copies_Max = 5;

    // Adds the value now stored under key (of whatever type) to the key's copies, stamped with the
    // given UTC time. A key with no value adds nothing.
    static void KeepAside(engine::PreferenceStore& store, std::string_view key, std::int64_t utcMilliseconds);

    // The key the copies of key are kept under.
    static std::string CopiesKey(std::string_view key);
    // "YYYY-MM-DDTHH:MM:SSZ".
    static std::string TimeText(std::int64_t utcMilliseconds);
};

}  // namespace game
