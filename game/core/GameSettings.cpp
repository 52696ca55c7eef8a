/*
 * Builds the settings by laying the values of a JSON object over the compiled-in defaults, all or
 * nothing. Load reads the file and hands its text to FromText, which fills a working copy through
 * Read, one key at a time. The first failure ends the chain and sets error, and every override is
 * then dropped.
 */
#include "game/core/GameSettings.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace game {

namespace {

// An absent key counts as success and leaves out at its default. The message names the key but not
// its value, since the value may be a secret.
template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        error = std::string("settings.json: '") + key + "' has the wrong type";
        return false;
    }
}

}  // namespace

GameSettings GameSettings::Load(const std::string& dataDir, std::string& error) {
    std::ifstream file(dataDir + "/settings.json", std::ios::binary);
    if (!file) return GameSettings{};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromText(text, error);
}

GameSettings GameSettings::FromText(std::string_view text, std::string& error) {
    GameSettings defaults;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "settings.json is not a JSON object; using the built-in settings";
        return defaults;
    }
    GameSettings s;
    bool ok = Read(j, "storeHost", s.storeHost, error) && Read(j, "appId", s.appId, error) &&
              Read(j, "loginHost", s.loginHost, error) && Read(j, "eventHost", s.eventHost, error) &&
              Read(j, "backendHost", s.backendUrl, error) && Read(j, "cipherKey", s.cipherKey, error) &&
              Read(j, "cipherIv", s.cipherIv, error);
    // Read after "backendHost", so "url" wins when both are given. contains comes first because
    // operator[] would insert a missing key as null.
    if (ok && j.contains("backend")) {
        const nlohmann::json& b = j["backend"];
        ok = b.is_object() && Read(b, "url", s.backendUrl, error);
        if (!ok && error.empty()) error = "settings.json: 'backend' must be an object";
    }
    if (ok && j.contains("ads")) {
        const nlohmann::json& a = j["ads"];
        ok = a.is_object() && Read(a, "rewardedLoadSeconds", s.ads.rewardedLoadSeconds, error) &&
             Read(a, "interstitialLoadSeconds", s.ads.interstitialLoadSeconds, error) &&
             Read(a, "fill", s.ads.fill, error) && Read(a, "loadFailureCode", s.ads.loadFailureCode, error) &&
             Read(a, "revenuePerImpression", s.ads.revenuePerImpression, error) &&
             Read(a, "rewardedVideoSeconds", s.ads.rewardedVideoSeconds, error) &&
             Read(a, "interstitialCloseDelaySeconds", s.ads.interstitialCloseDelaySeconds, error);
        if (!ok && error.empty()) error = "settings.json: 'ads' must be an object";
    }
    // Checked on the merged result, so overriding just one of the two is tested as well. A wrong
    // length discards the other settings too, not only the cipher's.
    if (ok && (s.cipherKey.size() != 16 || s.cipherIv.size() != 16)) {
        error = "settings.json: the cipher key and vector must be 16 characters each";
        ok = false;
    }
    if (!ok) return defaults;
    return s;
}

}  // namespace game
