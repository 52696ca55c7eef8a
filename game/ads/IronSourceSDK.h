#pragma once
// The advertising network's wrapper: starts the network, listens to every notice it sends, turns
// them into results for the game, reports each impression to the maker's event server and counts
// the accumulated ad revenue into analytics milestones. All notices arrive on the main thread.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/ImpressionData.h"

namespace sdk {
class AdNetwork;
struct AdError;
struct ImpressionData;
}  // namespace sdk

namespace DeraZezuDOR {

class IronSourceSDK {
public:
    using BoolCall = std::function<void(bool)>;
    using Call = std::function<void()>;
    using StatusCall = std::function<void(std::string_view)>;

    static constexpr std::string_view START_SEE_REWARD_VIDEO = "StartVideoAd";
    static constexpr std::string_view SUCCESS_SEE_REWARD_VIDEO = "SuccessVideoAd";
    static constexpr std::string_view FAILED_SEE_REWARD_VIDEO = "FailedVideoAd";
    static constexpr std::string_view SUCCESS_SEE_INTERSTITIAL_VIDEO = "SuccessInterstitialAd";
    static constexpr std::string_view FAILED_SEE_INTERSTITIAL_VIDEO = "FailedInterstitialAd";
    static constexpr int INTERSTITIAL_ERROR___SERVER_NO_DATA = 508;
    static constexpr int INTERSTITIAL_ERROR___NO_ADS_TO_SHOW = 509;
    static constexpr std::string_view DEMANDREWARDVIDEOID = "0";
    static constexpr float SMALL_END = 0.2f;
    static constexpr int SMALL_Cents = 1;
    static constexpr int BIG_Cents = 10;
    static constexpr std::string_view AD_REVENUE = "ad_revenue_";
    static constexpr std::string_view CONSENT_VIEW_PRE = "pre";

    static IronSourceSDK& GetInstance();

    // The network of the current runtime.
    IronSourceSDK();
    explicit IronSourceSDK(sdk::AdNetwork& network);
    IronSourceSDK(const IronSourceSDK&) = delete;
    IronSourceSDK& operator=(const IronSourceSDK&) = delete;

    // Starts the network once; later calls do nothing.
    void Init();

    // Adds a listener and calls it at once with the current availability.
    void RegisterRewardVideoAvailability(BoolCall call);
    bool IsRewardVideoReady() const;
    // Without an available video nothing happens and completeCall is never called. Otherwise the
    // result arrives once, when the video closes: true when it was rewarded before closing.
    void ShowRewardVideo(BoolCall completeCall);
    // Asks the network for an interstitial when none is ready.
    bool IsInterstitialReady();
    // Without a ready interstitial a load is requested and completeCall is never called.
    void ShowInterstitial(Call completeCall);
    void LoadDemandOnlyRewardedVideo();
    void ShowDemandOnlyRewardedVideo();
    void LoadConsentViewWithType_Pre();
    void ShowConsentViewWithType_Pre();
    void OnApplicationPause(bool isPaused);

    // Counts one impression's revenue into the stored total and sends a milestone event for every
    // hundredth crossed below 0.20 and every tenth from there on.
    void AddAdRevenue(float revenue);

    // ---- state (public, as the game's other managers keep theirs) ----
    // A deque keeps each listener in place while a listener registers another during a call.
    std::deque<BoolCall> RewardVideoAvailability;
    bool videoAdRewardGet = false;
    BoolCall VideoComplete;
    Call InterstitialAdClosed;
    StatusCall VideoAdShowStatues;
    std::unique_ptr<ImpressionData> selfImpressionData;

private:
    void Subscribe();
    void Status(std::string_view text);
    void ApplyRevenue(float before, float total);
    void CallInterstitialClosed();

    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoAdClosed();
    void OnInterstitialAdLoadFailed(const sdk::AdError& error);
    void OnImpressionSuccess(const sdk::ImpressionData& impression);

    sdk::AdNetwork& network_;
    bool initialised_ = false;
    std::string impressionJson_;  // kept for its room: a report costs no allocation
};

}  // namespace DeraZezuDOR
