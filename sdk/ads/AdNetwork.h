#pragma once
// The simulated advertising network: the client library the game's ad wrapper talks to. Videos
// and interstitials load after a set delay (or fail to, without fill), every shown ad makes an
// impression with a set revenue, and every notice is queued and delivered on the main thread at
// the frame's delivery point (Runtime::AddFramePoll), never from inside one of these operations.
//
// A rewarded video is reloaded by the network on its own after init and after each show; an
// interstitial loads only when asked. One instance per runtime: AdNetwork::Instance().

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/AdPresenter.h"
#include "sdk/ads/AdTypes.h"

namespace engine {
class Runtime;
class FrameClock;
}  // namespace engine

namespace sdk {

struct AdNetworkSettings {
    float rewardedLoadSeconds = 3.0f;      // after init and after each show
    float interstitialLoadSeconds = 3.0f;  // after each load request
    bool fill = true;                      // loads succeed
    int loadFailureCode = kErrorNoAdsToShow;
    std::optional<double> revenuePerImpression = 0.02;  // absent: impressions carry no revenue
    float rewardedVideoSeconds = 5.0f;                  // the overlay's countdown
    float interstitialCloseDelaySeconds = 2.0f;         // until the overlay's close button shows
};

class AdNetwork {
public:
    // Operations that are counted (see CallCount); the set-up ones are also kept in order.
    enum class Op {
        SetClientSideCallbacks,
        GetAdvertiserId,
        ValidateIntegration,
        Init,
        ShowRewardedVideo,
        LoadInterstitial,
        ShowInterstitial,
        LoadDemandOnly,
        ShowDemandOnly,
        OnApplicationPause,
        LoadConsentView,
        ShowConsentView,
        Count,
    };

    static constexpr const char* kAdvertiserId = "5a1d0c3e-7b42-4f0e-9c61-0d5e2a9b7f13";
    static constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";

    // The network of the current runtime.
    static AdNetwork& Instance();

    // Uses the current runtime: its clock, its world for the overlay, its frame delivery point.
    // A headless runtime gets the scripted presenter, a window the overlay.
    AdNetwork();
    AdNetwork(engine::Runtime& runtime, std::unique_ptr<AdPresenter> presenter);
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // ---- the library's published operations ----
    AdNetworkEvents events;
    void setClientSideCallbacks(bool on);
    std::string getAdvertiserId();
    void validateIntegration();
    void init(const std::string& appKey, const std::vector<std::string>& adUnits);
    bool isRewardedVideoAvailable() const;
    void showRewardedVideo();
    void loadInterstitial();
    bool isInterstitialReady() const;
    void showInterstitial();
    void loadISDemandOnlyRewardedVideo(const std::string& instanceId);
    bool isISDemandOnlyRewardedVideoAvailable(const std::string& instanceId) const;
    void showISDemandOnlyRewardedVideo(const std::string& instanceId);
    void onApplicationPause(bool paused);
    void loadConsentViewWithType(const std::string& type);
    void showConsentViewWithType(const std::string& type);

    // ---- the simulation's controls ----
    void Configure(const AdNetworkSettings& settings);
    const AdNetworkSettings& Settings() const { return settings_; }
    // Whether loads succeed from now on. Turning fill off also takes away what is ready.
    void SetFill(bool fill);
    // How the next rewarded videos end in a headless run, until changed. Granted and ClosedEarly
    // make a video available at once (with fill); NoVideo takes it away until another answer.
    void SetNextRewardAnswer(RewardAnswer answer);
    // From now on ads end as scripted, even on a screen (a script drives a windowed run); an ad
    // already on screen stays until it is closed.
    void UseScriptedPresenter();
    // The next rewarded show fails (show-failed notice, the video stays available).
    void FailNextRewardedShow() { failNextRewardedShow_ = true; }
    // Queues a notice as if the network had sent it (for tests and tools).
    void InjectImpression(const ImpressionData& impression);
    void InjectRewardedVideoShowFailed(const AdError& error);
    void InjectInterstitialLoadFailed(const AdError& error);
    void InjectRewardedVideoAvailability(bool available);

    // The frame's delivery point: advances loads and the presenter, then delivers the notices
    // queued before it started (notices queued while delivering wait for the next frame).
    void Poll();

    // ---- what the game did ----
    int CallCount(Op op) const { return callCounts_[static_cast<int>(op)]; }
    // The set-up calls (callbacks setting, identifier, validation, init, pause, consent), in order,
    // as "name" or "name:argument".
    const std::vector<std::string>& SetupCalls() const { return setupCalls_; }
    const std::string& AppKey() const { return appKey_; }
    const std::vector<std::string>& AdUnits() const { return adUnits_; }
    bool Initialised() const { return initialised_; }
    bool Paused() const { return paused_; }
    AdPresenter& Presenter() { return *presenter_; }
    std::size_t PendingNotices() const { return queue_.size(); }

private:
    enum class State { Idle, Loading, Ready, Showing };
    enum class Kind {
        RvAvailability,
        RvOpened,
        RvClosed,
        RvStarted,
        RvEnded,
        RvRewarded,
        RvShowFailed,
        DoLoaded,
        DoLoadFailed,
        DoOpened,
        DoRewarded,
        DoClosed,
        DoShowFailed,
        IsReady,
        IsLoadFailed,
        IsOpened,
        IsClosed,
        IsShowSucceeded,
        IsShowFailed,
        Impression,
    };
    struct Notice {
        Kind kind;
        bool flag = false;
        std::string text;
        AdError error;
        int impression = -1;  // the slot holding an impression's record
    };
    struct DemandOnly {
        State state = State::Idle;
        double due = 0;
    };

    double Now() const;
    void Count(Op op) { ++callCounts_[static_cast<int>(op)]; }
    void Setup(const char* name, const std::string& argument = {});
    void Queue(Kind kind) { Queue(Notice{kind}); }
    void Queue(Notice notice) { queue_.push_back(std::move(notice)); }
    void StartRewardedLoad();
    void SetRewardedReady(bool ready);
    void AdvanceLoads(double now);
    void QueueImpression(const char* adUnit);
    int TakeImpressionSlot();
    void Deliver(const Notice& notice);

    engine::FrameClock& clock_;
    std::unique_ptr<AdPresenter> presenter_;
    AdNetworkSettings settings_;
    RewardAnswer answer_ = RewardAnswer::Granted;
    bool failNextRewardedShow_ = false;

    bool clientSideCallbacks_ = false;
    bool initialised_ = false;
    bool paused_ = false;
    std::string appKey_;
    std::vector<std::string> adUnits_;

    State rewarded_ = State::Idle;
    double rewardedDue_ = 0;
    State interstitial_ = State::Idle;
    double interstitialDue_ = 0;
    std::map<std::string, DemandOnly, std::less<>> demandOnly_;

    std::int64_t impressions_ = 0;
    double lifetimeRevenue_ = 0;

    // Impression records waiting in the queue live in slots that are reused, made with room for
    // the network's texts, so an impression allocates nothing. A deque keeps a record in place
    // while it is delivered, should a listener queue another one.
    std::deque<ImpressionData> impressionSlots_;
    std::vector<int> freeImpressionSlots_;

    std::vector<Notice> queue_;
    std::vector<Notice> delivering_;
    int callCounts_[static_cast<int>(Op::Count)] = {};
    std::vector<std::string> setupCalls_;
};

}  // namespace sdk
