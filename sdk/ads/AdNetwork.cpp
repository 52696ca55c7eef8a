/*
 * Simulates an ad network: loads finish after set delays, ads are shown through a presenter, and
 * the game hears of both through events. Calls change the state of an ad and put notices in a
 * queue. Poll, which the Runtime runs as a frame poll, advances the loads and the presenter and
 * then delivers the queue, so events come from Poll and not from inside the call that caused them.
 * Rewarded videos reload by themselves after closing, while interstitials and demand-only videos
 * need a new load call. Impression data sits in reusable slots that a notice names by index.
 */
#include "sdk/ads/AdNetwork.h"

#include <cstdio>

#include "engine/core/Runtime.h"

namespace sdk {

namespace {

// Impressions waiting at once, before more slots are made; and the room of each slot's texts.
constexpr int kImpressionSlots = 4;
constexpr std::size_t kImpressionTextRoom = 32;

// A headless run has no screen for an overlay, so it gets the scripted presenter.
std::unique_ptr<AdPresenter> DefaultPresenter(engine::Runtime& runtime, const AdNetworkSettings& settings) {
    if (runtime.GetPlatform().IsHeadless()) return std::make_unique<ScriptedAdPresenter>();
    return std::make_unique<OverlayAdPresenter>(runtime.GetWorld(), settings.rewardedVideoSeconds,
                                                settings.interstitialCloseDelaySeconds);
}

}  // namespace

AdNetwork& AdNetwork::Instance() {
    return engine::Runtime::Current().Get<AdNetwork>();
}

AdNetwork::AdNetwork() : AdNetwork(engine::Runtime::Current(), nullptr) {}

// A null presenter selects the default one, built with the times of default settings; Configure
// hands it new times later.
AdNetwork::AdNetwork(engine::Runtime& runtime, std::unique_ptr<AdPresenter> presenter)
    : clock_(runtime.Clock()),
      presenter_(presenter ? std::move(presenter) : DefaultPresenter(runtime, AdNetworkSettings{})) {
    // Poll swaps these two vectors, so both get the room; otherwise the smaller one would have to
    // grow after a swap.
    queue_.reserve(16);
    delivering_.reserve(16);
    // Nothing is free yet, so each call makes a new slot, 0 to 3. The next loop lists them as 3,
    // 2, 1, 0 because slots are taken from the back, and so slot 0 goes out first.
    for (int i = 0; i < kImpressionSlots; ++i) TakeImpressionSlot();
    for (int i = kImpressionSlots - 1; i >= 0; --i) freeImpressionSlots_.push_back(i);
    // The poll keeps a plain this, so the object has to live for as long as the Runtime can run
    // it.
    runtime.AddFramePoll([this] { Poll(); });
}

AdNetwork::~AdNetwork() = default;

double AdNetwork::Now() const {
    return clock_.Time();
}

// Keeps the calls in order as text: the name alone when the argument is empty, otherwise name and
// argument with a colon between, such as "setClientSideCallbacks:true".
void AdNetwork::Setup(const char* name, const std::string& argument) {
    setupCalls_.push_back(argument.empty() ? std::string(name) : std::string(name) + ":" + argument);
}

// ---- published operations ----

void AdNetwork::setClientSideCallbacks(bool on) {
    Count(Op::SetClientSideCallbacks);
    clientSideCallbacks_ = on;
    Setup("setClientSideCallbacks", on ? "true" : "false");
}

std::string AdNetwork::getAdvertiserId() {
    Count(Op::GetAdvertiserId);
    Setup("getAdvertiserId");
    return kAdvertiserId;
}

void AdNetwork::validateIntegration() {
    Count(Op::ValidateIntegration);
    Setup("validateIntegration");
}

void AdNetwork::init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    Count(Op::Init);
    std::string units;
    for (const std::string& u : adUnits) units += (units.empty() ? "" : ",") + u;
    Setup("init", appKey + "/" + units);
    // A repeated init is recorded above but changes nothing: the first key and unit list stay.
    if (initialised_) return;
    initialised_ = true;
    appKey_ = appKey;
    adUnits_ = adUnits;
    // Only the rewarded unit begins to load here; an interstitial waits for loadInterstitial even
    // when its unit is listed.
    for (const std::string& u : adUnits)
        if (u == kAdUnitRewardedVideo) StartRewardedLoad();
}

bool AdNetwork::isRewardedVideoAvailable() const {
    return rewarded_ == State::Ready;
}

void AdNetwork::showRewardedVideo() {
    Count(Op::ShowRewardedVideo);
    // A show is refused when no video is ready, when another ad is on screen, or when a failure
    // was ordered beforehand. Whichever the cause, the ordered failure is used up. The state is
    // not touched, so a video that was ready can still be shown by the next call.
    if (rewarded_ != State::Ready || presenter_->Showing() || failNextRewardedShow_) {
        failNextRewardedShow_ = false;
        Notice n{Kind::RvShowFailed};
        n.error = {kErrorShowWithoutAd, "Show Fail - No ads to show"};
        Queue(std::move(n));
        return;
    }
    // While the state is Showing, AdvanceLoads, SetFill and SetNextRewardAnswer leave it alone;
    // the closing callback below ends it.
    rewarded_ = State::Showing;
    // Queued ahead of the opened notice, so listeners learn that no further video is available
    // before they hear that this one opened.
    Notice availability{Kind::RvAvailability};
    availability.flag = false;
    Queue(std::move(availability));
    Queue(Kind::RvOpened);
    QueueImpression(kAdUnitRewardedVideo);
    Queue(Kind::RvStarted);
    // The first callback reports the end and the reward, the second the closing. Only the second
    // resets the state and starts the next load, so reloading does not depend on a reward.
    presenter_->ShowRewarded(
        Now(),
        [this] {
            Queue(Kind::RvEnded);
            Notice n{Kind::RvRewarded};
            n.text = kRewardedPlacement;
            Queue(std::move(n));
        },
        [this] {
            Queue(Kind::RvClosed);
            rewarded_ = State::Idle;
            StartRewardedLoad();
        });
}

void AdNetwork::loadInterstitial() {
    Count(Op::LoadInterstitial);
    // Asking again while one is loading, ready or showing queues no notice, and a due time already
    // set stands.
    if (interstitial_ != State::Idle) return;
    interstitial_ = State::Loading;
    interstitialDue_ = Now() + settings_.interstitialLoadSeconds;
}

bool AdNetwork::isInterstitialReady() const {
    return interstitial_ == State::Ready;
}

void AdNetwork::showInterstitial() {
    Count(Op::ShowInterstitial);
    // A refused show leaves the state as it is, so an interstitial blocked by another ad stays
    // ready.
    if (interstitial_ != State::Ready || presenter_->Showing()) {
        Notice n{Kind::IsShowFailed};
        n.error = {kErrorShowWithoutAd, "Show Fail - No ads to show"};
        Queue(std::move(n));
        return;
    }
    interstitial_ = State::Showing;
    Queue(Kind::IsOpened);
    QueueImpression(kAdUnitInterstitial);
    Queue(Kind::IsShowSucceeded);
    presenter_->ShowInterstitial(Now(), [this] {
        Queue(Kind::IsClosed);
        interstitial_ = State::Idle;
    });
}

void AdNetwork::loadISDemandOnlyRewardedVideo(const std::string& instanceId) {
    Count(Op::LoadDemandOnly);
    // Makes the entry for an instance not seen before. The availability check and the show use
    // find instead, so asking about an unknown id adds nothing and counts as not loaded.
    DemandOnly& d = demandOnly_[instanceId];
    if (d.state != State::Idle) return;
    d.state = State::Loading;
    d.due = Now() + settings_.rewardedLoadSeconds;
}

bool AdNetwork::isISDemandOnlyRewardedVideoAvailable(const std::string& instanceId) const {
    auto it = demandOnly_.find(instanceId);
    return it != demandOnly_.end() && it->second.state == State::Ready;
}

void AdNetwork::showISDemandOnlyRewardedVideo(const std::string& instanceId) {
    Count(Op::ShowDemandOnly);
    auto it = demandOnly_.find(instanceId);
    Notice n{Kind::DoShowFailed};
    n.text = instanceId;
    if (it == demandOnly_.end() || it->second.state != State::Ready) {
        n.error = {kErrorShowWithoutAd, "Show Fail - No ads to show"};
        Queue(std::move(n));
        return;
    }
    // Demand-only videos play without an overlay: the game ignores their notices.
    it->second.state = State::Idle;
    // One notice serves for all three: the first two are queued as copies, so its text is still
    // there for the last, which is moved.
    n.kind = Kind::DoOpened;
    Queue(n);
    n.kind = Kind::DoRewarded;
    Queue(n);
    n.kind = Kind::DoClosed;
    Queue(std::move(n));
}

void AdNetwork::onApplicationPause(bool paused) {
    Count(Op::OnApplicationPause);
    // Poll does not look at this flag, so it holds back neither loads nor notices.
    paused_ = paused;
    Setup("onApplicationPause", paused ? "true" : "false");
}

// Consent views are only recorded, here and in showConsentViewWithType: neither call queues a
// notice.
void AdNetwork::loadConsentViewWithType(const std::string& type) {
    Count(Op::LoadConsentView);
    Setup("loadConsentViewWithType", type);
}

void AdNetwork::showConsentViewWithType(const std::string& type) {
    Count(Op::ShowConsentView);
    Setup("showConsentViewWithType", type);
}

// ---- controls ----

void AdNetwork::Configure(const AdNetworkSettings& settings) {
    // Stored before SetFill, which may restart the rewarded load with the new delay. Loads already
    // under way keep the due time they had.
    settings_ = settings;
    presenter_->SetTimes(settings.rewardedVideoSeconds, settings.interstitialCloseDelaySeconds);
    SetFill(settings.fill);
}

void AdNetwork::SetFill(bool fill) {
    settings_.fill = fill;
    // Turning fill on needs nothing more, as running loads check it when they fall due. Turning it
    // off withdraws ads that are ready but leaves those loading or showing alone.
    if (fill) return;
    if (rewarded_ == State::Ready) {
        SetRewardedReady(false);
        StartRewardedLoad();
    }
    // Withdrawn without a notice: the game finds out through isInterstitialReady or a failed show.
    if (interstitial_ == State::Ready) interstitial_ = State::Idle;
    for (auto& [id, d] : demandOnly_)
        if (d.state == State::Ready) d.state = State::Idle;
}

void AdNetwork::SetNextRewardAnswer(RewardAnswer answer) {
    answer_ = answer;
    presenter_->SetRewardAnswer(answer);
    // Before init the answer is only remembered, for AdvanceLoads and the presenter to use later.
    if (!initialised_) return;
    if (answer == RewardAnswer::NoVideo) {
        if (rewarded_ == State::Ready) {
            SetRewardedReady(false);
            StartRewardedLoad();
        }
        return;
    }
    // An answer other than NoVideo makes a video ready at once, ahead of its load time, unless
    // fill is off. Ready and Showing are left out, so a ready video is not announced twice and a
    // running one is not disturbed.
    if ((rewarded_ == State::Idle || rewarded_ == State::Loading) && settings_.fill) SetRewardedReady(true);
}

void AdNetwork::UseScriptedPresenter() {
    // A presenter in the middle of a show is kept, because it was given the callbacks that end the
    // ad; without them the state would stay at Showing.
    if (dynamic_cast<ScriptedAdPresenter*>(presenter_.get()) || presenter_->Showing()) return;
    presenter_ = std::make_unique<ScriptedAdPresenter>();
    // The new presenter has not seen the answer chosen earlier, so it is handed over here.
    presenter_->SetRewardAnswer(answer_);
}

void AdNetwork::InjectImpression(const ImpressionData& impression) {
    Notice n{Kind::Impression};
    // Uses a slot as a shown ad does, but leaves the impression count and the lifetime revenue
    // unchanged.
    n.impression = TakeImpressionSlot();
    impressionSlots_[n.impression] = impression;
    Queue(std::move(n));
}

void AdNetwork::InjectRewardedVideoShowFailed(const AdError& error) {
    Notice n{Kind::RvShowFailed};
    n.error = error;
    Queue(std::move(n));
}

void AdNetwork::InjectInterstitialLoadFailed(const AdError& error) {
    Notice n{Kind::IsLoadFailed};
    n.error = error;
    Queue(std::move(n));
}

// Like the other injected notices, this changes no state, so isRewardedVideoAvailable can differ
// from what listeners were just told.
void AdNetwork::InjectRewardedVideoAvailability(bool available) {
    Notice n{Kind::RvAvailability};
    n.flag = available;
    Queue(std::move(n));
}

// ---- the frame ----

void AdNetwork::StartRewardedLoad() {
    rewarded_ = State::Loading;
    rewardedDue_ = Now() + settings_.rewardedLoadSeconds;
}

// Queues an availability notice in both cases. False leaves the state Idle, which AdvanceLoads
// passes over, so callers follow it with StartRewardedLoad to keep the network trying.
void AdNetwork::SetRewardedReady(bool ready) {
    rewarded_ = ready ? State::Ready : State::Idle;
    Notice n{Kind::RvAvailability};
    n.flag = ready;
    Queue(std::move(n));
}

void AdNetwork::AdvanceLoads(double now) {
    // A failed attempt sends no notice and only moves the due time. With a delay of 3 seconds,
    // failing at 10.2 sets the next attempt for 13.2; a delay of 0 is replaced by 1 second, so
    // that the retry does not come on every poll.
    if (rewarded_ == State::Loading && now >= rewardedDue_) {
        // Without fill (or while a script says there is no video) the network keeps trying.
        if (settings_.fill && answer_ != RewardAnswer::NoVideo)
            SetRewardedReady(true);
        else
            rewardedDue_ = now + (settings_.rewardedLoadSeconds > 0 ? settings_.rewardedLoadSeconds : 1.0f);
    }
    if (interstitial_ == State::Loading && now >= interstitialDue_) {
        if (settings_.fill) {
            interstitial_ = State::Ready;
            Queue(Kind::IsReady);
        } else {
            // An interstitial gets a single attempt per request; after a failure the game has to
            // call loadInterstitial again.
            interstitial_ = State::Idle;
            Notice n{Kind::IsLoadFailed};
            n.error = {settings_.loadFailureCode, "Load Fail - No fill"};
            Queue(std::move(n));
        }
    }
    // Notices are only queued inside this loop. A listener that loads another instance runs later,
    // during delivery, so demandOnly_ does not change while it is being walked.
    for (auto& [id, d] : demandOnly_) {
        if (d.state != State::Loading || now < d.due) continue;
        Notice n{settings_.fill ? Kind::DoLoaded : Kind::DoLoadFailed};
        n.text = id;
        if (!settings_.fill) n.error = {settings_.loadFailureCode, "Load Fail - No fill"};
        d.state = settings_.fill ? State::Ready : State::Idle;
        Queue(std::move(n));
    }
}

int AdNetwork::TakeImpressionSlot() {
    if (!freeImpressionSlots_.empty()) {
        const int slot = freeImpressionSlots_.back();
        freeImpressionSlots_.pop_back();
        return slot;
    }
    // Reached only when every slot is waiting for delivery; the pool then grows by one and keeps
    // the new slot.
    impressionSlots_.emplace_back().MakeRoom(kImpressionTextRoom);
    // The free list gets room for all slots, so handing them back in Poll needs no allocation.
    freeImpressionSlots_.reserve(impressionSlots_.size());
    return static_cast<int>(impressionSlots_.size()) - 1;
}

void AdNetwork::QueueImpression(const char* adUnit) {
    ++impressions_;
    Notice n{Kind::Impression};
    n.impression = TakeImpressionSlot();
    // Every field is set: what the slot held before is all replaced.
    ImpressionData& d = impressionSlots_[n.impression];
    char auction[32];
    // The count is padded to eight digits: 12 gives "sim-00000012". The longest possible number
    // still fits in the buffer.
    std::snprintf(auction, sizeof auction, "sim-%08lld", static_cast<long long>(impressions_));
    d.auctionId = auction;
    d.adUnit = adUnit;
    d.country = "US";
    d.ab = "A";
    d.segmentName = "";
    // The string_view makes this a comparison of text and not of pointers.
    d.placement =
        std::string_view(adUnit) == kAdUnitRewardedVideo ? kRewardedPlacement : "DefaultInterstitial";
    d.adNetwork = "simulated";
    d.instanceName = "Bidding";
    d.instanceId = "0";
    d.revenue = settings_.revenuePerImpression;
    // Revenue is optional; without it the total stays as it is. It is added before the total is
    // copied, so an impression of 0.01 on top of 0.02 reports 0.03.
    if (settings_.revenuePerImpression) lifetimeRevenue_ += *settings_.revenuePerImpression;
    d.precision = "BID";
    d.lifetimeRevenue = lifetimeRevenue_;
    d.encryptedCPM = "";
    d.conversionValue = 0;
    Queue(std::move(n));
}

void AdNetwork::Poll() {
    const double now = Now();
    AdvanceLoads(now);
    // Runs before the delivery, so notices queued by callbacks during this step still go out in
    // the same poll.
    presenter_->Advance(now);
    if (queue_.empty()) return;
    // Listeners may call back in and queue more, which could invalidate a loop over queue_ itself.
    // After the swap queue_ is the emptied vector, and what lands there waits for the next poll.
    delivering_.swap(queue_);
    for (const Notice& n : delivering_) {
        Deliver(n);
        // Given back only after delivery; earlier, an impression queued by a listener could
        // overwrite the data being delivered. Slot 0 is valid, so a negative index means the
        // notice has no slot.
        if (n.impression >= 0) freeImpressionSlots_.push_back(n.impression);
    }
    delivering_.clear();
}

void AdNetwork::Deliver(const Notice& n) {
    // Only this reward is held back: the video's other notices still go out, and so does the
    // demand-only reward.
    if (!clientSideCallbacks_ && n.kind == Kind::RvRewarded) {
        // Without client-side callbacks the reward goes to the publisher's server only.
        return;
    }
    // There is no default case, so a compiler that checks enum switches can point out a Kind added
    // without its event.
    switch (n.kind) {
        case Kind::RvAvailability:
            events.onRewardedVideoAvailabilityChangedEvent.Invoke(n.flag);
            break;
        case Kind::RvOpened:
            events.onRewardedVideoAdOpenedEvent.Invoke();
            break;
        case Kind::RvClosed:
            events.onRewardedVideoAdClosedEvent.Invoke();
            break;
        case Kind::RvStarted:
            events.onRewardedVideoAdStartedEvent.Invoke();
            break;
        case Kind::RvEnded:
            events.onRewardedVideoAdEndedEvent.Invoke();
            break;
        case Kind::RvRewarded:
            events.onRewardedVideoAdRewardedEvent.Invoke(n.text);
            break;
        case Kind::RvShowFailed:
            events.onRewardedVideoAdShowFailedEvent.Invoke(n.error);
            break;
        case Kind::DoLoaded:
            events.onRewardedVideoAdLoadedDemandOnlyEvent.Invoke(n.text);
            break;
        case Kind::DoLoadFailed:
            events.onRewardedVideoAdLoadFailedDemandOnlyEvent.Invoke(n.text, n.error);
            break;
        case Kind::DoOpened:
            events.onRewardedVideoAdOpenedDemandOnlyEvent.Invoke(n.text);
            break;
        case Kind::DoRewarded:
            events.onRewardedVideoAdRewardedDemandOnlyEvent.Invoke(n.text);
            break;
        case Kind::DoClosed:
            events.onRewardedVideoAdClosedDemandOnlyEvent.Invoke(n.text);
            break;
        case Kind::DoShowFailed:
            events.onRewardedVideoAdShowFailedDemandOnlyEvent.Invoke(n.text, n.error);
            break;
        case Kind::IsReady:
            events.onInterstitialAdReadyEvent.Invoke();
            break;
        case Kind::IsLoadFailed:
            events.onInterstitialAdLoadFailedEvent.Invoke(n.error);
            break;
        case Kind::IsOpened:
            events.onInterstitialAdOpenedEvent.Invoke();
            break;
        case Kind::IsClosed:
            events.onInterstitialAdClosedEvent.Invoke();
            break;
        case Kind::IsShowSucceeded:
            events.onInterstitialAdShowSucceededEvent.Invoke();
            break;
        case Kind::IsShowFailed:
            events.onInterstitialAdShowFailedEvent.Invoke(n.error);
            break;
        case Kind::Impression:
            events.onImpressionSuccessEvent.Invoke(impressionSlots_[n.impression]);
            break;
    }
}

}  // namespace sdk
