#pragma once
// How the simulated network plays an ad to the player. On a screen it is an overlay the player
// closes; without one (headless runs, tests) a script decides at once how a rewarded video ends.

#include <functional>
#include <memory>

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace sdk {

// The answer a headless run gives to the next rewarded video.
enum class RewardAnswer {
    Granted,      // watched to the end: rewarded, then closed
    ClosedEarly,  // closed before the end: no reward
    NoVideo,      // no video is available at all
};

class AdPresenter {
public:
    using Done = std::function<void()>;
    virtual ~AdPresenter() = default;

    // Plays a rewarded video: rewarded() once it has played to its reward (at most once), and
    // closed() when it goes away, after rewarded() when both come. Either may run inside the call.
    virtual void ShowRewarded(double now, Done rewarded, Done closed) = 0;
    // Plays an interstitial; closed() when it goes away (maybe inside the call).
    virtual void ShowInterstitial(double now, Done closed) = 0;
    // Once per frame, with the game time.
    virtual void Advance(double /*now*/) {}
    virtual bool Showing() const = 0;
    // The scripted answer; presenters that let the player decide ignore it.
    virtual void SetRewardAnswer(RewardAnswer /*answer*/) {}
    // A rewarded video's length and an interstitial's wait before it can be closed, for the next show.
    virtual void SetTimes(float /*rewardedSeconds*/, float /*interstitialCloseDelay*/) {}
};

// Ends every ad inside the show call: a rewarded video as the current answer says, an
// interstitial closed at once.
class ScriptedAdPresenter final : public AdPresenter {
public:
    void ShowRewarded(double now, Done rewarded, Done closed) override;
    void ShowInterstitial(double now, Done closed) override;
    bool Showing() const override { return false; }
    void SetRewardAnswer(RewardAnswer answer) override { answer_ = answer; }

private:
    RewardAnswer answer_ = RewardAnswer::Granted;
};

// Full-screen UI over everything else, blocking the game's input while it is up (the game keeps
// running its frames). A rewarded video counts down its length with a close button present from
// the start: closing after the countdown keeps the reward, closing before it loses it. An
// interstitial shows its close button only after a short delay.
class OverlayAdPresenter final : public AdPresenter {
public:
    static constexpr int kSortOrder = 30000;
    static constexpr const char* kRootName = "AdOverlay";

    OverlayAdPresenter(engine::World& world, float rewardedSeconds, float interstitialCloseDelay);
    ~OverlayAdPresenter() override;

    void ShowRewarded(double now, Done rewarded, Done closed) override;
    void ShowInterstitial(double now, Done closed) override;
    void Advance(double now) override;
    bool Showing() const override { return root_ != nullptr; }
    void SetTimes(float rewardedSeconds, float interstitialCloseDelay) override {
        rewardedSeconds_ = rewardedSeconds;
        interstitialCloseDelay_ = interstitialCloseDelay;
    }

    // The close button's press (what a click on it does).
    void Close();

private:
    struct Widgets;
    void Build(const char* title);
    void SetCountdown(int secondsLeft);

    engine::World& world_;
    float rewardedSeconds_;
    float interstitialCloseDelay_;
    engine::SceneObject* root_ = nullptr;
    std::unique_ptr<Widgets> widgets_;
    bool rewardedKind_ = false;
    bool rewardGiven_ = false;
    double shownAt_ = 0;
    int shownSeconds_ = -1;
    Done rewarded_;
    Done closed_;
};

}  // namespace sdk
