#pragma once
// Product settings that differ between a developer machine and a release: hosts, identifiers,
// the cipher shared with the login server, the ad simulation. Built-in defaults are the product's
// values; a "settings.json" in the data directory overrides any of them. Secrets (the cipher key
// and vector) are never logged.

#include <string>
#include <string_view>

namespace game {

struct AdSimulationSettings {
    float rewardedLoadSeconds = 3.0f;  // until a rewarded video is ready, after start and after each show
    float interstitialLoadSeconds = 3.0f;
    bool fill = true;                            // whether loads succeed
    int loadFailureCode = 509;                   // reported when fill is off
    double revenuePerImpression = 0.02;          // in dollars; negative: impressions carry no revenue value
    float rewardedVideoSeconds = 5.0f;           // the on-screen video's countdown to its reward
    float interstitialCloseDelaySeconds = 2.0f;  // until an on-screen interstitial can be closed
};

struct GameSettings {
    std::string storeHost = "https://play.google.com";
    std::string appId = "com.morvo.quorbital";
    std::string loginHost;  // empty: the embedded local backend server
    std::string eventHost;  // empty: the embedded local backend server
    // The game backend's base URL ("backend": {"url": …} in settings.json, or the older "backendHost");
    // empty: the local backend server the game runs inside its own process.
    std::string backendUrl;
    std::string cipherKey = "Qm7rTz2Wv9LxNe4H";
    std::string cipherIv = "kotulvenbawqisjy";
    AdSimulationSettings ads;

    // The store listing page of the game.
    std::string StoreListingUrl() const { return storeHost + "/store/apps/details?id=" + appId; }

    // Reads DIR/settings.json over the defaults. A missing file is normal; a malformed one is
    // reported in error (one line, without values) and the defaults stay.
    static GameSettings Load(const std::string& dataDir, std::string& error);
    // The same for the file's text.
    static GameSettings FromText(std::string_view text, std::string& error);
};

}  // namespace game
