/*
 * Stateless forwarding to the service singletons, plus the wiring between them that Start sets up.
 * A rewarded video asked for through GameZone passes through ShowISRewardVideo to the ad wrapper,
 * and its result comes back through the handler installed here, which restarts the video countdown
 * before telling the caller. Status texts, revenue milestones and the attribution all end in
 * LogEvent, which is why the analytics services are started before the ads.
 */
#include "game/ads/SDKManager.h"

#include "game/ads/GameAutoAdsManager.h"
#include "game/ads/IronSourceSDK.h"
#include "game/core/GameSettings.h"
#include "game/core/GameZone.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "game/services/MorvoEventCall.h"
#include "game/services/MorvoGameLogin.h"
#include "game/services/PlayFabSDK.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/attribution/AttributionService.h"

namespace game {

using DeraZezuDOR::IronSourceSDK;

void SDKManager::Start() {
    // The account id and the push token reach the own login record and the backend wrapper.
    DeraZezuDOR::PlayFabSDK::GetInstance().OnPlayFabIdKnown = [](const std::string& id) {
        DeraZezuDOR::MorvoGameLogin::GetInstance().SetPlayFabId(id);
    };
    DeraZezuDOR::FirebaseSDK::GetInstance().OnReceivedToken = [](const std::string& token) {
        DeraZezuDOR::PlayFabSDK::GetInstance().RegisterPushToken(token);
    };
    // The two callbacks above are set before their services start, so an id or token reported
    // during the start is passed on.
    DeraZezuDOR::PlayFabSDK::GetInstance().Init();
    DeraZezuDOR::FBSDK::GetInstance().Init();
    DeraZezuDOR::FirebaseSDK::GetInstance().Init();
    IronSourceSDK& ads = IronSourceSDK::GetInstance();
    ads.Init();
    // The wrapper drops status texts while this member is empty, so events begin from here.
    ads.VideoAdShowStatues = [](std::string_view status) { RewardVideoShowStatues(status); };
    // Started after the analytics services, since the attribution it reports is logged through all
    // three.
    sdk::AttributionService::Instance().Start([](const std::string& text) { OnAppAttribution(text); });
    GameZone::SetRewardVideoHandler([](RewardVideoCall call) {
        // When no video is available the wrapper returns without calling back, so neither the
        // schedule nor the caller hears anything. A video closed without its reward reaches the
        // caller as false and leaves the countdown alone.
        ShowISRewardVideo([call = std::move(call)](bool rewarded) {
            // The schedule first, so a feature called back below sees the fresh video countdown.
            if (rewarded) GameAutoAdsManager::Instance().ResetVideoAdTime();
            if (call) call(rewarded);
        });
    });
}

void SDKManager::PlayFabLogin(Call successCall, Call failCall) {
    DeraZezuDOR::PlayFabSDK::GetInstance().LoginWithMobile(std::move(successCall), std::move(failCall));
}

void SDKManager::DoFacebookLogin() {
    DeraZezuDOR::FBSDK::GetInstance().FBLogin();
}

void SDKManager::OnAppAttribution(std::string_view attribution) {
    DeraZezuDOR::MorvoGameLogin::GetInstance().SetAppConversion(attribution);
    DeraZezuDOR::MorvoEventCall::Instance().SetAppAttributeData(attribution);
    LogEvent(AppAttributionEvent, attribution);
}

void SDKManager::LogEvent(std::string_view eventType) {
    try {
        DeraZezuDOR::MorvoEventCall::Instance().LogEvent(eventType);
        // With no separate content, the event's name is sent as its content too.
        DeraZezuDOR::FBSDK::GetInstance().LogAppEvent(eventType, eventType);
        DeraZezuDOR::FirebaseSDK::GetInstance().LogEvent(eventType, eventType);
    } catch (...) {
        // Analytics never reach the game: the event is lost for the services still to come.
    }
}

// The content goes to Facebook and Firebase only; the event server gets the name alone. As in the
// other overload, one try block spans all three calls, so their order decides who still gets an
// event when one throws.
void SDKManager::LogEvent(std::string_view eventType, std::string_view eventContent) {
    try {
        DeraZezuDOR::MorvoEventCall::Instance().LogEvent(eventType);
        DeraZezuDOR::FBSDK::GetInstance().LogAppEvent(eventType, eventContent);
        DeraZezuDOR::FirebaseSDK::GetInstance().LogEvent(eventType, eventContent);
    } catch (...) {
    }
}

void SDKManager::RegisterRewardVideoAvailability(BoolCall call) {
    IronSourceSDK::GetInstance().RegisterRewardVideoAvailability(std::move(call));
}

bool SDKManager::IsRewardVideoReady() {
    return IronSourceSDK::GetInstance().IsRewardVideoReady();
}

void SDKManager::ShowISRewardVideo(BoolCall completeCall) {
    IronSourceSDK::GetInstance().ShowRewardVideo(std::move(completeCall));
}

bool SDKManager::IsInterstitialAdReady() {
    return IronSourceSDK::GetInstance().IsInterstitialReady();
}

void SDKManager::LoadInterstitial() {
    // The answer is dropped on purpose: the check itself requests a load when nothing is ready,
    // and requests none when an interstitial is waiting.
    IronSourceSDK::GetInstance().IsInterstitialReady();
}

void SDKManager::ShowInterstitialAd(Call completeCall) {
    IronSourceSDK::GetInstance().ShowInterstitial(std::move(completeCall));
}

void SDKManager::RewardVideoShowStatues(std::string_view statuesDes) {
    // The status text itself is the event name, so changing one of the wrapper's status constants
    // renames an analytics event.
    LogEvent(statuesDes);
}

void SDKManager::LoadConsentViewWithType_Pre() {
    IronSourceSDK::GetInstance().LoadConsentViewWithType_Pre();
}

void SDKManager::ShowConsentViewWithType_Pre() {
    IronSourceSDK::GetInstance().ShowConsentViewWithType_Pre();
}

void SDKManager::OnApplicationPause(bool isPaused) {
    IronSourceSDK::GetInstance().OnApplicationPause(isPaused);
}

sdk::AdNetworkSettings SDKManager::ToNetworkSettings(const AdSimulationSettings& s) {
    sdk::AdNetworkSettings n;
    n.rewardedLoadSeconds = s.rewardedLoadSeconds;
    n.interstitialLoadSeconds = s.interstitialLoadSeconds;
    n.fill = s.fill;
    n.loadFailureCode = s.loadFailureCode;
    // A negative setting means no revenue value at all, while 0 is kept as a real value. The
    // revenue total treats both alike, since OnImpressionSuccess reads an absent value as 0, but
    // the JSON report writes null for the absent one.
    if (s.revenuePerImpression >= 0)
        n.revenuePerImpression = s.revenuePerImpression;
    else
        n.revenuePerImpression.reset();
    n.rewardedVideoSeconds = s.rewardedVideoSeconds;
    n.interstitialCloseDelaySeconds = s.interstitialCloseDelaySeconds;
    return n;
}

void SDKManager::ConfigureAdSimulation(const AdSimulationSettings& settings) {
    // The same instance that the ad wrapper's default constructor binds to, so the settings reach
    // the network the game plays its ads from.
    sdk::AdNetwork::Instance().Configure(ToNetworkSettings(settings));
}

}  // namespace game
