/*
 * Drives the ad network through its public calls in a headless run and compares the notices it
 * raises, by order and in places by frame. A rig listens to the network's events and writes each
 * notice down. A typical test configures load times, starts the network, asks for a load or a show
 * and then steps frames, because notices wait for a frame and do not arrive inside the call.
 * Without the overlay a scripted answer decides how a rewarded video ends; with it, the tests
 * watch the countdown and press the close button through the pointer.
 */
#include "sdk/ads/AdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace sdk {
namespace {

// A headless runtime (1/60 s frames) with a network whose every notice is written down as it
// arrives, with the frame it arrived in. With overlay, ads play on the overlay (5 s videos,
// interstitials closable after 2 s) instead of ending as scripted.
struct Rig {
    // The listeners capture this and write into the rig's own lists, so a rig has to stay where it
    // was built.
    explicit Rig(bool overlay = false)
        : network(runtime,
                  overlay ? std::make_unique<OverlayAdPresenter>(runtime.GetWorld(), 5.0f, 2.0f) : nullptr) {
        AdNetworkEvents& e = network.events;
        e.onRewardedVideoAvailabilityChangedEvent +=
            [this](bool a) { Log(a ? "rv:available" : "rv:unavailable"); };
        e.onRewardedVideoAdOpenedEvent += [this] { Log("rv:opened"); };
        e.onRewardedVideoAdStartedEvent += [this] { Log("rv:started"); };
        e.onRewardedVideoAdEndedEvent += [this] { Log("rv:ended"); };
        e.onRewardedVideoAdRewardedEvent += [this](const std::string& p) { Log("rv:rewarded " + p); };
        e.onRewardedVideoAdClosedEvent += [this] { Log("rv:closed"); };
        e.onRewardedVideoAdShowFailedEvent +=
            [this](const AdError& err) { Log("rv:showfailed " + std::to_string(err.code)); };
        e.onInterstitialAdReadyEvent += [this] { Log("is:ready"); };
        e.onInterstitialAdLoadFailedEvent +=
            [this](const AdError& err) { Log("is:loadfailed " + std::to_string(err.code)); };
        e.onInterstitialAdOpenedEvent += [this] { Log("is:opened"); };
        e.onInterstitialAdShowSucceededEvent += [this] { Log("is:succeeded"); };
        e.onInterstitialAdShowFailedEvent +=
            [this](const AdError& err) { Log("is:showfailed " + std::to_string(err.code)); };
        e.onInterstitialAdClosedEvent += [this] { Log("is:closed"); };
        // The log line carries just the ad unit, or ? when the record has none, so the whole
        // record is kept as well for tests that read revenue or ids.
        e.onImpressionSuccessEvent += [this](const ImpressionData& d) {
            impressions.push_back(d);
            Log("impression " + d.adUnit.value_or("?"));
        };
    }

    // Client-side callbacks are switched on here because without them the network keeps the reward
    // notice back. A test about their absence calls init itself.
    void Start() {
        network.setClientSideCallbacks(true);
        network.init("a4c0b92f7", {kAdUnitRewardedVideo, kAdUnitInterstitial});
    }
    // log and frames grow together, one entry each per notice. A test that reads frames must clear
    // through here, as log.clear() alone would leave older frame numbers behind. impressions is
    // left as it is and goes on counting from the rig's start.
    void Clear() {
        log.clear();
        frames.clear();
    }
    void Log(const std::string& what) {
        log.push_back(what);
        frames.push_back(runtime.Clock().FrameCount());
    }
    // Steps until the log has grown or the frame limit is reached; returns the frames stepped.
    int StepUntilNotice(int limit) {
        std::size_t before = log.size();
        for (int i = 1; i <= limit; ++i) {
            runtime.Step();
            if (log.size() != before) return i;
        }
        // No notice came within the limit. A negative result cannot pass for a frame count, so
        // checks such as == 33 or > 0 fail.
        return -1;
    }

    // Declared before network, whose constructor takes it, so it is built first and destroyed
    // last.
    engine::Runtime runtime;
    AdNetwork network;
    std::vector<std::string> log;
    std::vector<std::int64_t> frames;
    std::vector<ImpressionData> impressions;
};

// Inheriting the rig lets test bodies use network, runtime and log directly, with a new rig for
// each test. Ads end as scripted unless a derived fixture asks for the overlay.
class AdNetworkFixture : public ::testing::Test, public Rig {
protected:
    explicit AdNetworkFixture(bool overlay = false) : Rig(overlay) {}
};

TEST_F(AdNetworkFixture, RewardedVideoIsReadyAfterItsLoadDelayAndSaysSoAtTheFrame) {
    AdNetworkSettings s;
    s.rewardedLoadSeconds = 1.0f;
    network.Configure(s);
    Start();
    EXPECT_FALSE(network.isRewardedVideoAvailable());
    runtime.StepFrames(59);
    EXPECT_FALSE(network.isRewardedVideoAvailable()) << "59 frames are less than a second";
    EXPECT_TRUE(log.empty());
    runtime.Step();  // game time reaches 1 s at the end of frame 60 ...
    EXPECT_FALSE(network.isRewardedVideoAvailable());
    runtime.Step();  // ... and the network sees it at the next delivery point
    EXPECT_TRUE(network.isRewardedVideoAvailable());
    EXPECT_EQ(log, std::vector<std::string>{"rv:available"});
}

TEST_F(AdNetworkFixture, NoticesArriveAtTheFrameNeverInsideTheCall) {
    Start();
    network.SetNextRewardAnswer(RewardAnswer::Granted);
    EXPECT_TRUE(network.isRewardedVideoAvailable()) << "an answer makes a video available at once";
    EXPECT_TRUE(log.empty());
    runtime.Step();
    ASSERT_EQ(log, std::vector<std::string>{"rv:available"});

    // A show asked for from inside a notice is answered at the next frame, not the same one.
    Clear();
    network.events.onRewardedVideoAvailabilityChangedEvent += [this](bool a) {
        // The show makes the video unavailable, which raises this event again with false. Without
        // the check that notice would ask for another show.
        if (a) network.showRewardedVideo();
    };
    network.InjectRewardedVideoAvailability(true);
    runtime.Step();
    EXPECT_EQ(log, std::vector<std::string>{"rv:available"});
    runtime.Step();
    // The rv:available notice plus the seven of a granted video: unavailable, opened, impression,
    // started, ended, rewarded and closed.
    EXPECT_EQ(log.size(), 8u);
    EXPECT_EQ(frames.back(), frames.front() + 1);
}

TEST_F(AdNetworkFixture, HeadlessAnswersDecideHowTheNextVideosEnd) {
    struct Case {
        RewardAnswer answer;
        std::vector<std::string> notices;
    };
    // A video closed early has neither rv:ended nor rv:rewarded, yet its impression is still
    // reported.
    const Case cases[] = {
        {RewardAnswer::Granted,
         {"rv:unavailable", "rv:opened", "impression rewardedVideo", "rv:started", "rv:ended",
          "rv:rewarded DefaultRewardedVideo", "rv:closed"}},
        {RewardAnswer::ClosedEarly,
         {"rv:unavailable", "rv:opened", "impression rewardedVideo", "rv:started", "rv:closed"}},
        // Nothing is ready, so a show fails at once.
        {RewardAnswer::NoVideo, {"rv:showfailed 520"}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        network.SetNextRewardAnswer(c.answer);
        // Delivers whatever availability notice the new answer caused, so that the clear below
        // drops it and the log holds the show's own notices.
        runtime.Step();
        EXPECT_EQ(network.isRewardedVideoAvailable(), c.answer != RewardAnswer::NoVideo);
        log.clear();
        network.showRewardedVideo();
        runtime.Step();
        EXPECT_EQ(log, c.notices);
    }
}

TEST_F(AdNetworkFixture, AnswersHoldUntilChangedAndNoVideoStopsReloading) {
    AdNetworkSettings s;
    s.rewardedLoadSeconds = 0.55f;
    network.Configure(s);
    Start();
    network.SetNextRewardAnswer(RewardAnswer::ClosedEarly);
    // The answer is set once, before the loop, so the second round proves that the first video did
    // not use it up.
    for (int round = 0; round < 2; ++round) {
        // In the first round this frame brings the availability notice. In the second, the wait at
        // the end of the first round has already taken it, so the result is not checked.
        StepUntilNotice(1);
        ASSERT_TRUE(network.isRewardedVideoAvailable()) << round;
        log.clear();
        network.showRewardedVideo();
        runtime.Step();
        EXPECT_EQ(log.back(), "rv:closed") << "closed early again in round " << round;
        EXPECT_EQ(std::count(log.begin(), log.end(), "rv:rewarded DefaultRewardedVideo"), 0);
        // The next video loads after the delay: 0.55 s is 33 frames after the closing frame.
        log.clear();
        EXPECT_EQ(StepUntilNotice(60), 33);
    }
    network.SetNextRewardAnswer(RewardAnswer::NoVideo);
    // 300 frames are 5 s, about nine times the load delay, so a reload that was still running
    // would have shown itself.
    runtime.StepFrames(300);
    EXPECT_FALSE(network.isRewardedVideoAvailable()) << "no video comes while the answer is none";
    network.SetNextRewardAnswer(RewardAnswer::Granted);
    EXPECT_TRUE(network.isRewardedVideoAvailable());
}

TEST_F(AdNetworkFixture, WithoutClientSideCallbacksTheRewardNeverReachesTheGame) {
    // Start is passed over on purpose, since it would switch the callbacks on.
    network.init("a4c0b92f7", {kAdUnitRewardedVideo});
    network.SetNextRewardAnswer(RewardAnswer::Granted);
    runtime.Step();
    log.clear();
    network.showRewardedVideo();
    runtime.Step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "rv:rewarded DefaultRewardedVideo"), 0);
    EXPECT_EQ(log.back(), "rv:closed");
}

TEST(AdNetworkTest, InterstitialLoadsOnlyWhenAskedAndFailsWithTheSetCode) {
    struct Case {
        bool fill;
        int code;
        std::vector<std::string> afterLoad;
    };
    const Case cases[] = {
        {true, 509, {"is:ready"}},
        {false, 509, {"is:loadfailed 509"}},
        {false, 508, {"is:loadfailed 508"}},
        {false, 1158, {"is:loadfailed 1158"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh rig for each case keeps settings, log and loaded ads from carrying over.
        Rig rig;
        AdNetworkSettings s;
        s.interstitialLoadSeconds = 0.25f;
        s.fill = c.fill;
        s.loadFailureCode = c.code;
        rig.network.Configure(s);
        rig.network.init("a4c0b92f7", {kAdUnitInterstitial});
        // One second is four times the load delay, long enough for a load nobody asked for to turn
        // up.
        rig.runtime.StepFrames(60);
        EXPECT_TRUE(rig.log.empty()) << "no interstitial without a request";
        rig.network.loadInterstitial();
        rig.network.loadInterstitial();  // a second request while loading changes nothing
        // 0.25 s is 15 frames. The time is reached at the end of the 15th, and the network sees it
        // at the delivery point of the 16th. Had the second request restarted the delay or queued
        // another load, this count or the log size below would differ.
        EXPECT_EQ(rig.StepUntilNotice(60), 16);
        EXPECT_EQ(rig.log, c.afterLoad);
        EXPECT_EQ(rig.network.isInterstitialReady(), c.fill);
        rig.runtime.StepFrames(60);
        EXPECT_EQ(rig.log.size(), 1u) << "a failed load is not retried by the network itself";
    }
}

TEST_F(AdNetworkFixture, InterstitialShowReportsTheImpressionAndCloses) {
    Start();
    network.showInterstitial();
    runtime.Step();
    EXPECT_EQ(log, std::vector<std::string>{"is:showfailed 520"}) << "nothing was loaded";
    AdNetworkSettings s;
    s.interstitialLoadSeconds = 0;
    // 0.125 and its double are exact in binary, so the sums below can be compared with ==.
    s.revenuePerImpression = 0.125;
    network.Configure(s);
    network.loadInterstitial();
    runtime.Step();
    log.clear();
    // Each round shows the loaded interstitial and loads the next, so the is:ready that ends the
    // first round is what the second show plays. The log is the same five notices twice.
    for (int i = 0; i < 2; ++i) {
        network.showInterstitial();
        runtime.Step();
        network.loadInterstitial();
        runtime.Step();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"is:opened", "impression interstitial", "is:succeeded",
                                             "is:closed", "is:ready", "is:opened", "impression interstitial",
                                             "is:succeeded", "is:closed", "is:ready"}));
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[1].revenue, 0.125);
    // The running total after two impressions: 0.125 + 0.125.
    EXPECT_EQ(impressions[1].lifetimeRevenue, 0.25);
    EXPECT_NE(impressions[0].auctionId, impressions[1].auctionId);
}

TEST_F(AdNetworkFixture, ImpressionsWithoutARevenueSetting) {
    AdNetworkSettings s;
    // An empty setting is not the same as zero: the record must then carry no revenue at all.
    s.revenuePerImpression.reset();
    network.Configure(s);
    Start();
    network.SetNextRewardAnswer(RewardAnswer::Granted);
    // No step is needed before the show, because the answer makes a video available at once.
    network.showRewardedVideo();
    runtime.Step();
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_FALSE(impressions[0].revenue.has_value());
}

// Impression records wait in reused slots: each arrives as it was made, however many wait at
// once, whatever a slot held before, and while a listener queues another one.
TEST_F(AdNetworkFixture, EveryImpressionArrivesAsItWasMade) {
    AdNetworkSettings s;
    s.interstitialLoadSeconds = 0;
    network.Configure(s);
    Start();
    network.loadInterstitial();
    runtime.Step();
    network.showInterstitial();  // a full record from the network itself
    runtime.Step();
    ASSERT_EQ(impressions.size(), 1u);
    ASSERT_EQ(impressions[0].placement, "DefaultInterstitial");

    // A listener that queues one more on the first record and reads the record after that.
    std::vector<std::string> readAfterQueueing;
    network.events.onImpressionSuccessEvent += [&](const ImpressionData& d) {
        // Acting on one id keeps the nested record from queueing yet another when it arrives
        // itself.
        if (d.auctionId == "injected-0") {
            ImpressionData nested;
            nested.auctionId = "nested";
            network.InjectImpression(nested);
        }
        // d is read after the injection on purpose: queueing a record must not move or overwrite
        // the one being delivered.
        readAfterQueueing.push_back(d.auctionId.value_or("?"));
    };
    // Six records wait at once, each with its own id and revenue, so a mixed-up slot shows. Their
    // other fields are left empty for the check on leftovers below.
    for (int i = 0; i < 6; ++i) {
        ImpressionData d;
        d.auctionId = "injected-" + std::to_string(i);
        d.revenue = i;
        network.InjectImpression(d);
    }
    runtime.Step();
    // The network's own record and the six injected ones. The nested record was queued during
    // delivery and waits for the next frame.
    ASSERT_EQ(impressions.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        const ImpressionData& d = impressions[1 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.auctionId, "injected-" + std::to_string(i));
        EXPECT_EQ(d.revenue, i);
        EXPECT_FALSE(d.placement || d.country || d.lifetimeRevenue || d.conversionValue)
            << "nothing of a record that waited in the same slot before";
    }
    runtime.Step();
    ASSERT_EQ(impressions.size(), 8u);
    EXPECT_EQ(impressions[7].auctionId, "nested");
    EXPECT_EQ(readAfterQueueing.front(), "injected-0");
    EXPECT_EQ(readAfterQueueing.back(), "nested");
}

TEST_F(AdNetworkFixture, FillOffTakesAwayWhatIsReadyAndFillOnBringsItBack) {
    AdNetworkSettings s;
    s.rewardedLoadSeconds = 0.5f;
    s.interstitialLoadSeconds = 0.5f;
    network.Configure(s);
    Start();
    network.loadInterstitial();
    // Both loads take 0.5 s, or 30 frames, so 40 leave room for delivery.
    runtime.StepFrames(40);
    ASSERT_TRUE(network.isRewardedVideoAvailable());
    ASSERT_TRUE(network.isInterstitialReady());
    log.clear();
    network.SetFill(false);
    EXPECT_FALSE(network.isRewardedVideoAvailable());
    EXPECT_FALSE(network.isInterstitialReady());
    runtime.StepFrames(120);
    // The loss of the interstitial raises no notice, and neither do the rewarded loads that fail
    // during these 120 frames.
    EXPECT_EQ(log, std::vector<std::string>{"rv:unavailable"});
    EXPECT_FALSE(network.isRewardedVideoAvailable()) << "loads keep failing without fill";
    network.SetNextRewardAnswer(RewardAnswer::Granted);
    EXPECT_FALSE(network.isRewardedVideoAvailable()) << "an answer does not override missing fill";
    network.SetFill(true);
    // Checks that a notice comes within a second of fill returning, without fixing the frame.
    EXPECT_GT(StepUntilNotice(60), 0);
    EXPECT_TRUE(network.isRewardedVideoAvailable());
}

TEST_F(AdNetworkFixture, SetupCallsAreKeptInOrder) {
    network.setClientSideCallbacks(true);
    // Asking for the id is written down like the other setup calls, so it has its own entry in the
    // list below.
    EXPECT_EQ(network.getAdvertiserId(), AdNetwork::kAdvertiserId);
    network.validateIntegration();
    network.init("a4c0b92f7", {kAdUnitRewardedVideo, kAdUnitInterstitial});
    network.onApplicationPause(true);
    network.loadConsentViewWithType("pre");
    EXPECT_EQ(network.SetupCalls(),
              (std::vector<std::string>{"setClientSideCallbacks:true", "getAdvertiserId",
                                        "validateIntegration", "init:a4c0b92f7/rewardedVideo,interstitial",
                                        "onApplicationPause:true", "loadConsentViewWithType:pre"}));
    EXPECT_TRUE(network.Paused());
}

TEST_F(AdNetworkFixture, DemandOnlyVideosLoadAndPlayByInstance) {
    AdNetworkSettings s;
    s.rewardedLoadSeconds = 0;
    network.Configure(s);
    Start();
    std::vector<std::string> demand;
    network.events.onRewardedVideoAdLoadedDemandOnlyEvent +=
        [&](const std::string& id) { demand.push_back("loaded " + id); };
    network.events.onRewardedVideoAdClosedDemandOnlyEvent +=
        [&](const std::string& id) { demand.push_back("closed " + id); };
    network.events.onRewardedVideoAdShowFailedDemandOnlyEvent +=
        [&](const std::string& id, const AdError&) { demand.push_back("failed " + id); };
    // Nothing is loaded yet, so this show fails. Its notice waits for the same frame as the load's
    // and comes out first, in the order of the calls.
    network.showISDemandOnlyRewardedVideo("0");
    network.loadISDemandOnlyRewardedVideo("0");
    runtime.Step();
    EXPECT_TRUE(network.isISDemandOnlyRewardedVideoAvailable("0"));
    EXPECT_FALSE(network.isISDemandOnlyRewardedVideoAvailable("1"));
    network.showISDemandOnlyRewardedVideo("0");
    runtime.Step();
    EXPECT_EQ(demand, (std::vector<std::string>{"failed 0", "loaded 0", "closed 0"}));
}

// ---- the overlay ----

class OverlayFixture : public AdNetworkFixture {
protected:
    // Leaves a rewarded video ready and the log empty: the answer makes the video available, the
    // step delivers its notice and the clear drops it. An interstitial still has to be asked for,
    // but arrives without a delay.
    OverlayFixture() : AdNetworkFixture(true) {
        platform = runtime.Headless();
        AdNetworkSettings s;
        s.interstitialLoadSeconds = 0;
        network.Configure(s);
        Start();
        network.SetNextRewardAnswer(RewardAnswer::Granted);
        runtime.Step();
        log.clear();
    }
    // Null while no ad is on screen, which is how the tests tell that an ad has gone.
    engine::SceneObject* Overlay() { return runtime.GetWorld().Find(OverlayAdPresenter::kRootName); }
    engine::SceneObject* CloseButton() {
        engine::SceneObject* o = Overlay();
        return o ? o->FindChild("CloseBtn") : nullptr;
    }
    // Call this only while an ad is on screen, as the overlay is not checked for null.
    std::string Countdown() { return Overlay()->FindChild("Countdown")->GetComponent<engine::Text>()->text; }
    // A press and release at the close button's centre, as the player would do it.
    void ClickClose() {
        // The button has to exist when this is called. The click takes two frames, one for the
        // press and one for the release, which count towards the time watched.
        engine::Vector2 at = CloseButton()->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        platform->SetPointer(true, at);
        runtime.Step();
        platform->SetPointer(false, at);
        runtime.Step();
    }
    // Adding a half before the cast rounds to the nearest frame. 4.9 * 60 can land just below 294
    // in floating point, and plain truncation would then lose a frame.
    void StepSeconds(float seconds) { runtime.StepFrames(static_cast<int>(seconds * 60 + 0.5f)); }

    engine::HeadlessPlatform* platform = nullptr;
};

TEST_F(OverlayFixture, RewardedVideoRewardsOnlyWhenClosedAfterTheCountdown) {
    struct Case {
        float watchSeconds;
        bool rewarded;
    };
    // 4.9 and 5.1 lie on either side of the 5 s video. The show's own frame and the two of the
    // click add 3/60 = 0.05 s, so the 4.9 s case still closes at about 4.95 s, without a reward.
    const Case cases[] = {{1.0f, false}, {4.9f, false}, {5.1f, true}, {8.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchSeconds);
        ASSERT_TRUE(network.isRewardedVideoAvailable());
        log.clear();
        network.showRewardedVideo();
        runtime.Step();
        ASSERT_NE(Overlay(), nullptr);
        EXPECT_TRUE(CloseButton()->ActiveSelf()) << "a rewarded video can be closed at any time";
        StepSeconds(c.watchSeconds);
        // The label rounds the time left up to whole seconds: after 1 s, 5 - 1 + 0.99 = 4.99 gives
        // 4, and after 4.9 s, 0.1 + 0.99 = 1.09 gives 1.
        EXPECT_EQ(Countdown(),
                  c.rewarded
                      ? "Reward granted"
                      : "Reward in " + std::to_string(static_cast<int>(5.0f - c.watchSeconds + 0.99f)));
        ClickClose();
        runtime.Step();
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(std::count(log.begin(), log.end(), "rv:rewarded DefaultRewardedVideo"), c.rewarded ? 1 : 0);
        EXPECT_EQ(log.back(), "rv:closed");
        // Otherwise the next case would have to wait out the load delay.
        network.SetNextRewardAnswer(RewardAnswer::Granted);  // the next one at once
        runtime.Step();
    }
}

TEST_F(OverlayFixture, InterstitialCloseButtonAppearsAfterTwoSeconds) {
    network.loadInterstitial();
    runtime.Step();
    Clear();
    network.showInterstitial();
    runtime.Step();
    ASSERT_NE(Overlay(), nullptr);
    // Unlike a rewarded video, an interstitial starts with its close button hidden.
    EXPECT_FALSE(CloseButton()->ActiveSelf());
    StepSeconds(1.9f);
    EXPECT_FALSE(CloseButton()->ActiveSelf());
    // 114 frames and 12 more make 126, past the 120 that two seconds take.
    StepSeconds(0.2f);
    EXPECT_TRUE(CloseButton()->ActiveSelf());
    ClickClose();
    runtime.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(
        log, (std::vector<std::string>{"is:opened", "impression interstitial", "is:succeeded", "is:closed"}));
}

TEST_F(OverlayFixture, TheOverlayTakesEveryPressWhileTheGameRunsOn) {
    // Stands for the game under the ad: updates shows whether it keeps running, worldPresses which
    // presses get through to it.
    struct Counter : engine::ComponentOf<Counter> {
        int updates = 0;
        int worldPresses = 0;
        void Update() override {
            ++updates;
            if (GetRuntime().GetInput().GetMouseButtonDown()) ++worldPresses;
        }
    };
    auto* counter = runtime.GetWorld().Create("game")->AddComponent<Counter>();
    network.showRewardedVideo();
    runtime.Step();
    // Read after the show's frame, so the difference covers just the frames of the presses.
    const int before = counter->updates;
    for (engine::Vector2 at :
         {engine::Vector2{540, 960}, engine::Vector2{10, 10}, engine::Vector2{1070, 100}}) {
        platform->SetPointer(true, at);
        runtime.Step();
        platform->SetPointer(false, at);
        runtime.Step();
    }
    EXPECT_EQ(counter->worldPresses, 0);
    // Three presses of two frames each, with an update in each frame: the overlay does not pause
    // the game.
    EXPECT_EQ(counter->updates, before + 6);
    ClickClose();
    runtime.Step();
    platform->SetPointer(true, {540, 960});
    runtime.Step();
    // The count covers the whole test, so 1 also means that the click on the close button did not
    // reach the game.
    EXPECT_EQ(counter->worldPresses, 1) << "once it is closed the game gets its presses again";
}

TEST_F(OverlayFixture, AScriptCanTakeOverFromTheOverlay) {
    network.showRewardedVideo();
    runtime.Step();
    network.UseScriptedPresenter();
    EXPECT_NE(Overlay(), nullptr) << "the ad on screen stays until closed";
    // Long enough to earn the reward, so the ad already on screen still runs by the overlay's
    // countdown after the switch.
    StepSeconds(5.1f);
    ClickClose();
    network.UseScriptedPresenter();
    network.SetNextRewardAnswer(RewardAnswer::ClosedEarly);
    runtime.Step();
    // Drops the first video's notices, its reward among them, so the checks below are about the
    // scripted one alone.
    Clear();
    network.showRewardedVideo();
    runtime.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(log.back(), "rv:closed");
    EXPECT_EQ(std::count(log.begin(), log.end(), "rv:rewarded DefaultRewardedVideo"), 0);
}

}  // namespace
}  // namespace sdk
