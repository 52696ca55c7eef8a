// settings.json: any text gives usable settings. A refused file leaves every built-in value, and
// accepted settings always carry a cipher key and vector of the length the cipher needs.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/GameSettings.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    game::GameSettings settings = game::GameSettings::FromText(text, error);
    const game::GameSettings defaults;
    FUZZ_CHECK(settings.cipherKey.size() == 16 && settings.cipherIv.size() == 16,
               "the cipher key and vector are 16 bytes");
    if (!error.empty()) {
        FUZZ_CHECK(settings.cipherKey == defaults.cipherKey && settings.appId == defaults.appId &&
                       settings.backendUrl == defaults.backendUrl && settings.ads.fill == defaults.ads.fill,
                   "a refused file keeps the built-in settings");
        FUZZ_CHECK(error.find('\n') == std::string::npos, "the error is one line");
        // The error never repeats the file's values: a key in it would end up in the log.
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        for (const char* secret : {"cipherKey", "cipherIv"}) {
            if (j.is_object() && j.contains(secret) && j[secret].is_string()) {
                std::string value = j[secret].get<std::string>();
                if (value.size() >= 4)
                    FUZZ_CHECK(error.find(value) == std::string::npos, "the error quotes no secret");
            }
        }
    }
    return 0;
}
