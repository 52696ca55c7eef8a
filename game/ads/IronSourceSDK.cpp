/*
 * Sits between the game's ad requests and the network's notices. Init subscribes the handlers; a
 * show call parks its callback in a member, and a later notice takes it out and runs it, so one
 * rewarded and one interstitial callback can wait at a time. Impressions take another path: each
 * is written as JSON for the event server, then its revenue goes through AddAdRevenue into the
 * preference store, where crossed milestones become analytics events.
 */
#include "game/ads/IronSourceSDK.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "game/ads/SDKManager.h"
#include "game/core/KeysHelper.h"
#include "game/services/MorvoEventCall.h"
#include "game/services/SDKConfig.h"
#include "sdk/ads/AdNetwork.h"

namespace DeraZezuDOR {

IronSourceSDK& IronSourceSDK::GetInstance() {
    return engine::Runtime::Current().Get<IronSourceSDK>();
}

IronSourceSDK::IronSourceSDK() : IronSourceSDK(sdk::AdNetwork::Instance()) {}

namespace {
// Room for the texts of an impression's record and for its report (about 330 bytes).
constexpr std::size_t kImpressionTextRoom = 32;
constexpr std::size_t kImpressionJsonRoom = 1024;
}  // namespace

IronSourceSDK::IronSourceSDK(sdk::AdNetwork& network)
    : selfImpressionData(std::make_unique<ImpressionData>()), network_(network) {
    selfImpressionData->MakeRoom(kImpressionTextRoom);
    impressionJson_.reserve(kImpressionJsonRoom);
}

void IronSourceSDK::Init() {
    if (initialised_) return;
    // Set before any work, because a second pass would subscribe every handler again and each
    // notice would then be handled twice.
    initialised_ = true;
    network_.setClientSideCallbacks(true);
    MorvoEventCall::Instance().SetDeviceId(network_.getAdvertiserId());
    network_.validateIntegration();
    network_.init(std::string(game::SDKConfig::IRONSOURCE),
                  {sdk::kAdUnitRewardedVideo, sdk::kAdUnitInterstitial});
    // The handlers are in place before the first interstitial is requested, so a failure of that
    // load is heard.
    Subscribe();
    network_.loadInterstitial();
}

void IronSourceSDK::Subscribe() {
    sdk::AdNetworkEvents& e = network_.events;
    e.onRewardedVideoAvailabilityChangedEvent += [this](bool a) { OnRewardedVideoAvailabilityChanged(a); };
    e.onRewardedVideoAdStartedEvent += [this] { Status(START_SEE_REWARD_VIDEO); };
    // The reward is only noted here; the game gets its result when the video closes, in
    // OnRewardedVideoAdClosed.
    e.onRewardedVideoAdRewardedEvent += [this](const std::string&) {
        videoAdRewardGet = true;
        Status(SUCCESS_SEE_REWARD_VIDEO);
    };
    e.onRewardedVideoAdShowFailedEvent += [this](const sdk::AdError&) { Status(FAILED_SEE_REWARD_VIDEO); };
    e.onRewardedVideoAdClosedEvent += [this] { OnRewardedVideoAdClosed(); };
    // Opened, ended, clicked, the demand-only notices and interstitial ready, clicked and opened
    // need nothing.
    e.onInterstitialAdLoadFailedEvent += [this](const sdk::AdError& err) { OnInterstitialAdLoadFailed(err); };
    // The waiting callback runs as soon as the interstitial is on screen, not when it closes. The
    // closed notice calls CallInterstitialClosed as well, but by then the member is empty, so one
    // show gives one call.
    e.onInterstitialAdShowSucceededEvent += [this] {
        CallInterstitialClosed();
        Status(SUCCESS_SEE_INTERSTITIAL_VIDEO);
    };
    e.onInterstitialAdShowFailedEvent += [this](const sdk::AdError&) {
        CallInterstitialClosed();
        Status(FAILED_SEE_INTERSTITIAL_VIDEO);
    };
    // Requests the next interstitial right after this one, so that it can load long before the
    // schedule asks for it.
    e.onInterstitialAdClosedEvent += [this] {
        CallInterstitialClosed();
        network_.loadInterstitial();
    };
    e.onImpressionSuccessEvent += [this](const sdk::ImpressionData& d) { OnImpressionSuccess(d); };
}

void IronSourceSDK::RegisterRewardVideoAvailability(BoolCall call) {
    if (!call) return;
    // Copied, not moved: the local call is still needed on the next line.
    RewardVideoAvailability.push_back(call);
    call(IsRewardVideoReady());
}

bool IronSourceSDK::IsRewardVideoReady() const {
    return network_.isRewardedVideoAvailable();
}

void IronSourceSDK::ShowRewardVideo(BoolCall completeCall) {
    if (!network_.isRewardedVideoAvailable()) return;
    // Cleared for each show, so a reward noted for an earlier video cannot count for this one.
    videoAdRewardGet = false;
    // Stored before the show request, so a notice that comes during that request already finds it.
    VideoComplete = std::move(completeCall);
    network_.showRewardedVideo();
}

// More than a query: a false answer has also requested a load, which is how the periodic check in
// GameAutoAdsManager keeps asking for an ad.
bool IronSourceSDK::IsInterstitialReady() {
    if (network_.isInterstitialReady()) return true;
    network_.loadInterstitial();
    return false;
}

void IronSourceSDK::ShowInterstitial(Call completeCall) {
    if (!IsInterstitialReady()) {
        network_.loadInterstitial();
        return;
    }
    InterstitialAdClosed = std::move(completeCall);
    network_.showInterstitial();
}

void IronSourceSDK::LoadDemandOnlyRewardedVideo() {
    network_.loadISDemandOnlyRewardedVideo(std::string(DEMANDREWARDVIDEOID));
}

void IronSourceSDK::ShowDemandOnlyRewardedVideo() {
    const std::string id(DEMANDREWARDVIDEOID);
    if (network_.isISDemandOnlyRewardedVideoAvailable(id)) network_.showISDemandOnlyRewardedVideo(id);
}

void IronSourceSDK::LoadConsentViewWithType_Pre() {
    network_.loadConsentViewWithType(std::string(CONSENT_VIEW_PRE));
}

void IronSourceSDK::ShowConsentViewWithType_Pre() {
    network_.showConsentViewWithType(std::string(CONSENT_VIEW_PRE));
}

void IronSourceSDK::OnApplicationPause(bool isPaused) {
    network_.onApplicationPause(isPaused);
}

void IronSourceSDK::Status(std::string_view text) {
    if (VideoAdShowStatues) VideoAdShowStatues(text);
}

void IronSourceSDK::CallInterstitialClosed() {
    // Taken out before the call, so the callback may show another interstitial and its new
    // callback is not wiped afterwards. The explicit null is needed because a moved-from
    // std::function is left in an unspecified state.
    Call call = std::move(InterstitialAdClosed);
    InterstitialAdClosed = nullptr;
    if (call) call();
}

void IronSourceSDK::OnRewardedVideoAvailabilityChanged(bool available) {
    // Only the listeners present now: one registered meanwhile was told at once.
    const std::size_t count = RewardVideoAvailability.size();
    // Walked by index because push_back on a deque invalidates iterators, though not references to
    // its elements.
    for (std::size_t i = 0; i < count; ++i) RewardVideoAvailability[i](available);
}

void IronSourceSDK::OnRewardedVideoAdClosed() {
    // Copied first, since the member is reset before the callback runs and a new show would reset
    // it too.
    const bool rewarded = videoAdRewardGet;
    MorvoEventCall::Instance().LogEvent(rewarded ? MorvoEventCall::VideoClosed_Complete
                                                 : MorvoEventCall::VideoClosed_NotComplete);
    // Cleared before the call: the callback may ask for the next video at once.
    BoolCall call = std::move(VideoComplete);
    VideoComplete = nullptr;
    videoAdRewardGet = false;
    if (call) call(rewarded);
}

void IronSourceSDK::OnInterstitialAdLoadFailed(const sdk::AdError& error) {
    // No fill is not retried at once; the schedule asks again when it wants one.
    if (error.code == INTERSTITIAL_ERROR___SERVER_NO_DATA ||
        error.code == INTERSTITIAL_ERROR___NO_ADS_TO_SHOW)
        return;
    // Any other load failure is answered with a new request at once.
    network_.loadInterstitial();
}

void IronSourceSDK::OnImpressionSuccess(const sdk::ImpressionData& impression) {
    // The member is public and may have been emptied since the constructor filled it.
    if (!selfImpressionData) selfImpressionData = std::make_unique<ImpressionData>();
    selfImpressionData->CopyFrom(impression);
    try {
        // AppendJson adds to the string, so without this the previous report would stay in front
        // of the new one.
        impressionJson_.clear();
        selfImpressionData->AppendJson(impressionJson_);
        MorvoEventCall::Instance().LogAdsEvent(impressionJson_);
    } catch (...) {
        // A report that cannot be written is lost; the revenue still counts.
    }
    // An impression without a revenue value counts as no revenue.
    const double revenue = impression.revenue.value_or(0.0);
    AddAdRevenue(static_cast<float>(revenue));
}

namespace {

// trunc(value x 100) / step in 32-bit floats, kept inside the int range.
std::int64_t Milestone(float value, int step) {
    // The product is rounded to float before the cut, which matters at exact hundredths: 0.29f is
    // slightly below 0.29, yet times 100 it rounds to 29, where double arithmetic would give 28.
    const float cents = value * 100.0f;
    const double whole = std::trunc(static_cast<double>(cents));
    // Clamped while still a double, because converting a value outside the integer's range is
    // undefined.
    const double clamped = whole > 2e9 ? 2e9 : (whole < 0 ? 0 : whole);
    return static_cast<std::int64_t>(clamped) / step;
}

}  // namespace

void IronSourceSDK::AddAdRevenue(float revenue) {
    // A revenue the network could not have meant (negative, NaN, infinite) would spoil the
    // stored total for good; it counts as none.
    if (!std::isfinite(revenue) || revenue < 0) revenue = 0;
    engine::PreferenceStore& store = engine::Runtime::Current().Store();
    float r = store.GetFloat(game::KeysHelper::PLAYER_AD_REVENUE, 0.0f);
    if (!std::isfinite(r) || r < 0) r = 0;
    // Strictly greater: a total that lands exactly on SMALL_END needs no split, as nothing is left
    // for the larger step.
    if (r < SMALL_END && r + revenue > SMALL_END) {
        const float part = SMALL_END - r;
        // Must store SMALL_END before the next call, which reads the total again; finding it no
        // longer below the limit, that call does not split a second time.
        ApplyRevenue(r, SMALL_END);
        AddAdRevenue(revenue - part);
        return;
    }
    ApplyRevenue(r, r + revenue);
}

void IronSourceSDK::ApplyRevenue(float before, float total) {
    engine::Runtime::Current().Store().SetFloat(game::KeysHelper::PLAYER_AD_REVENUE, total);
    // One step serves the whole span, which holds only because AddAdRevenue never passes a span
    // that crosses SMALL_END.
    const int step = before < SMALL_END ? SMALL_Cents : BIG_Cents;
    const std::int64_t i = Milestone(before, step);
    const std::int64_t j = Milestone(total, step);
    char name[48];
    // Starts after the milestone already reached, so none is sent twice, and sends each one
    // crossed when a single amount passes several. Multiplying by step turns the index back into
    // hundredths for the name.
    for (std::int64_t k = i + 1; k <= j; ++k) {
        std::snprintf(name, sizeof name, "%.*s%lld", static_cast<int>(AD_REVENUE.size()), AD_REVENUE.data(),
                      static_cast<long long>(k * step));
        game::SDKManager::LogEvent(name);
    }
}

}  // namespace DeraZezuDOR
