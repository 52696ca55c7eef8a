#pragma once
// The game's single door to the online services: starts them in a fixed order, forwards the
// backend and Facebook logins, fans every analytics event out to three services and offers the
// advertising operations.

#include <functional>
#include <string_view>

namespace sdk {
struct AdNetworkSettings;
}

namespace game {

struct AdSimulationSettings;

class SDKManager {
public:
    using Call = std::function<void()>;
    using BoolCall = std::function<void(bool)>;

    static constexpr std::string_view AppAttributionEvent = "AppKochava";

    // Backend, Facebook, Firebase, then the advertising network; then the ad wrapper's status
    // texts become events, the game's rewarded-video entry (GameZone::ShowISRewardVideo) starts
    // playing videos, and the install-attribution service starts (OnAppAttribution).
    static void Start();
    static void PlayFabLogin(Call successCall, Call failCall);
    // The Facebook wrapper's login (no part of the running game asks for it).
    static void DoFacebookLogin();
    // The installation's attribution, once the attribution service reports it: kept for the login
    // record and the event record, then fanned out as "AppKochava" with the text as content.
    static void OnAppAttribution(std::string_view attribution);

    // To the maker's event server, then Facebook, then Firebase. A failure in one of them is
    // swallowed and the ones after it do not get the event.
    static void LogEvent(std::string_view eventType);
    static void LogEvent(std::string_view eventType, std::string_view eventContent);

    static void RegisterRewardVideoAvailability(BoolCall call);
    static bool IsRewardVideoReady();
    static void ShowISRewardVideo(BoolCall completeCall);
    static bool IsInterstitialAdReady();
    static void LoadInterstitial();
    static void ShowInterstitialAd(Call completeCall);
    static void RewardVideoShowStatues(std::string_view statuesDes);
    static void LoadConsentViewWithType_Pre();
    static void ShowConsentViewWithType_Pre();
    static void OnApplicationPause(bool isPaused);

    // The simulated network's behaviour from the game's settings.
    static sdk::AdNetworkSettings ToNetworkSettings(const AdSimulationSettings& settings);
    static void ConfigureAdSimulation(const AdSimulationSettings& settings);
};

}  // namespace game
