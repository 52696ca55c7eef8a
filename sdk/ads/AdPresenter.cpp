/*
 * Plays ads for the simulated network in two ways that share one callback contract: any reward is
 * reported before the close. The scripted presenter runs its callbacks inside the show call. The
 * overlay builds its UI, keeps the callbacks, and then relies on a per-frame Advance to move the
 * countdown and give the reward, until Close tears the UI down and reports the end. A non-null
 * root_ is what marks an overlay ad as running, so Close does nothing without one.
 */
#include "sdk/ads/AdPresenter.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace sdk {

// ---- scripted ----

void ScriptedAdPresenter::ShowRewarded(double /*now*/, Done rewarded, Done closed) {
    // Only Granted pays out; every other answer just closes, and the caller learns of the missing
    // reward from rewarded() never having run.
    if (answer_ == RewardAnswer::Granted) rewarded();
    closed();
}

void ScriptedAdPresenter::ShowInterstitial(double /*now*/, Done closed) {
    closed();
}

// ---- overlay ----

struct OverlayAdPresenter::Widgets {
    // Both point into the object tree under root_, so they are dropped together with it in Close.
    engine::Text* countdown = nullptr;
    engine::SceneObject* closeButton = nullptr;
};

OverlayAdPresenter::OverlayAdPresenter(engine::World& world, float rewardedSeconds,
                                       float interstitialCloseDelay)
    : world_(world), rewardedSeconds_(rewardedSeconds), interstitialCloseDelay_(interstitialCloseDelay) {}

OverlayAdPresenter::~OverlayAdPresenter() = default;

namespace {

engine::SceneObject* Box(engine::World& world, const char* name, engine::SceneObject* parent,
                         engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 offset) {
    engine::SceneObject* o = world.Create(name, parent);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetAnchor(anchor);
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(offset);
    return o;
}

engine::Text* Label(engine::SceneObject* o, const char* text, float size) {
    auto* t = o->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = engine::Color::White();
    return t;
}

}  // namespace

void OverlayAdPresenter::Build(const char* title) {
    // A persistent root of its own: a scene change while an ad plays must not take it away.
    root_ = world_.Create(kRootName);
    root_->SetPersistent(true);
    root_->AddComponent<engine::Canvas>()->sortOrder = kSortOrder;
    widgets_ = std::make_unique<Widgets>();

    // Stretched over the whole canvas; as a raycast target it takes every press.
    engine::SceneObject* backdrop = world_.Create("Backdrop", root_);
    auto* backdropRect = backdrop->AddComponent<engine::RectTransform>();
    backdropRect->anchorMin = {0, 0};
    backdropRect->anchorMax = {1, 1};
    backdropRect->sizeDelta = {0, 0};
    backdrop->AddComponent<engine::Image>()->color = engine::Color{0.05f, 0.05f, 0.08f, 0.96f};

    Label(Box(world_, "Title", root_, {0.5f, 0.5f}, {900, 120}, {0, 200}), title, 72);
    widgets_->countdown = Label(Box(world_, "Countdown", root_, {0.5f, 0.5f}, {900, 100}, {0, 40}), "", 56);

    engine::SceneObject* close = Box(world_, "CloseBtn", root_, {1, 1}, {140, 140}, {-110, -110});
    close->AddComponent<engine::Image>()->color = engine::Color{0.3f, 0.3f, 0.35f, 1};
    close->AddComponent<engine::Button>()->onClick.AddListener([this] { Close(); });
    Label(world_.Create("Label", close), "X", 64);
    widgets_->closeButton = close;
}

void OverlayAdPresenter::SetCountdown(int secondsLeft) {
    // Advance calls this every frame, but the text changes only when the whole second does. The
    // shows reset shownSeconds_ to -1, a value Advance never passes, so the first call of each ad
    // writes its text.
    if (secondsLeft == shownSeconds_) return;
    shownSeconds_ = secondsLeft;
    char text[64];
    if (rewardedKind_) {
        if (secondsLeft > 0)
            std::snprintf(text, sizeof text, "Reward in %d", secondsLeft);
        else
            std::snprintf(text, sizeof text, "Reward granted");
    } else {
        if (secondsLeft > 0)
            std::snprintf(text, sizeof text, "You can close this ad in %d", secondsLeft);
        else
            text[0] = '\0';
    }
    widgets_->countdown->text = text;
}

void OverlayAdPresenter::ShowRewarded(double now, Done rewarded, Done closed) {
    // While an ad is up a second show is ignored: its callbacks are neither stored nor run.
    if (root_) return;
    rewardedKind_ = true;
    rewardGiven_ = false;
    shownAt_ = now;
    shownSeconds_ = -1;
    rewarded_ = std::move(rewarded);
    closed_ = std::move(closed);
    Build("Rewarded video");
    // Sets the first countdown text within the show call. With a length of zero the reward is also
    // given here, before the call returns.
    Advance(now);
}

void OverlayAdPresenter::ShowInterstitial(double now, Done closed) {
    if (root_) return;
    rewardedKind_ = false;
    shownAt_ = now;
    shownSeconds_ = -1;
    rewarded_ = nullptr;
    closed_ = std::move(closed);
    Build("Advertisement");
    // Hides the close button at once when there is a delay; Build leaves it active.
    Advance(now);
}

void OverlayAdPresenter::Advance(double now) {
    if (!root_) return;
    const double elapsed = now - shownAt_;
    const double length = rewardedKind_ ? rewardedSeconds_ : interstitialCloseDelay_;
    const double left = length - elapsed;
    // Rounds up so that 0 appears only when the time is really over: with a length of 5 s, 0.2 s
    // elapsed leaves 4.8 and shows 5, 4.9 s elapsed shows 1, and 5 s shows 0.
    SetCountdown(left > 0 ? static_cast<int>(std::ceil(left)) : 0);
    if (rewardedKind_) {
        if (left <= 0 && !rewardGiven_) {
            // Set before the callback runs, so later frames, or a nested Advance, cannot give the
            // reward twice.
            rewardGiven_ = true;
            if (rewarded_) rewarded_();
        }
    } else {
        widgets_->closeButton->SetActive(left <= 0);
    }
}

void OverlayAdPresenter::Close() {
    if (!root_) return;
    world_.Destroy(root_);
    root_ = nullptr;
    widgets_.reset();
    // The state is cleared and the callback moved to a local before it runs, because closed() may
    // start another ad: root_ must already be null for that show to be accepted, and its new
    // callbacks must not be wiped afterwards. A reward not yet given is dropped with rewarded_.
    Done closed = std::move(closed_);
    closed_ = nullptr;
    rewarded_ = nullptr;
    if (closed) closed();
}

}  // namespace sdk
