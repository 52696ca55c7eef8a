/*
 * Drives the ad facade against a scripted ad network and compares what each event sink recorded
 * with the exact expected sequence. The network's answers are queued rather than given inside the
 * call, so a test picks the answer, makes the call, steps the runtime and then looks at the
 * outcome. The facade, the schedule and the sinks are singletons and the revenue total sits in the
 * runtime's store, so table tests that need a clean start build a fixture for each row. An event
 * goes to the event server, then Facebook, then Firebase, and that order decides who still hears
 * it when one of them fails.
 */
#include "game/ads/IronSourceSDK.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using sdk::AdNetwork;
using sdk::RewardAnswer;
using Strings = std::vector<std::string>;

// Public inheritance lets test bodies use runtime, Network() and the sink readers unqualified.
// Table tests use plain TEST instead and create the fixture inside their loop.
class IronSourceTest : public ::testing::Test, public testing::AdsFixture {};

TEST_F(IronSourceTest, StartsTheNetworkInOrderAndHandsTheAdvertiserIdToTheEventServer) {
    // The fixture has already run the start before the body begins. The whole list is compared, so
    // an extra, missing or reordered call fails.
    EXPECT_EQ(Network().SetupCalls(),
              (Strings{"setClientSideCallbacks:true", "getAdvertiserId", "validateIntegration",
                       "init:a4c0b92f7/rewardedVideo,interstitial"}));
    EXPECT_EQ(Network().CallCount(AdNetwork::Op::LoadInterstitial), 1)
        << "the first interstitial is asked for";
    EXPECT_EQ(DeraZezuDOR::MorvoEventCall::Instance().DeviceId(), AdNetwork::kAdvertiserId);
    EXPECT_FALSE(DeraZezuDOR::FBSDK::GetInstance().Started())
        << "the libraries answer later, not inside Start";
    EXPECT_FALSE(DeraZezuDOR::FirebaseSDK::GetInstance().IsInitialize());
    runtime.Step();
    EXPECT_TRUE(DeraZezuDOR::FBSDK::GetInstance().Started());
    EXPECT_TRUE(DeraZezuDOR::FirebaseSDK::GetInstance().IsInitialize());
    SDKManager::Start();
    EXPECT_EQ(Network().CallCount(AdNetwork::Op::Init), 1) << "a second start changes nothing";
}

TEST_F(IronSourceTest, ListenersHearTheAvailabilityAtOnceAndOnEveryChange) {
    Strings heard;
    // Registering calls the listener at once with the current state, which is false here because
    // no video has loaded yet.
    SDKManager::RegisterRewardVideoAvailability(
        [&](bool a) { heard.push_back(a ? "early:true" : "early:false"); });
    runtime.Step();  // the first video loads
    ASSERT_TRUE(SDKManager::IsRewardVideoReady());
    // This listener joins while a video is ready, so its first call is true, and the earlier
    // listener is not told again.
    SDKManager::RegisterRewardVideoAvailability(
        [&](bool a) { heard.push_back(a ? "late:true" : "late:false"); });
    EXPECT_EQ(heard, (Strings{"early:false", "early:true", "late:true"}));

    heard.clear();
    GameZone::ShowISRewardVideo(nullptr);
    runtime.Step();  // the show takes the video away ...
    runtime.Step();  // ... and the next one is ready a frame later
    // Each change reaches both listeners in the order they registered: false when the show uses up
    // the video, true when the next one has loaded.
    EXPECT_EQ(heard, (Strings{"early:false", "late:false", "early:true", "late:true"}));
}

TEST(IronSourceRewardTest, TheResultAndWhatEachSinkHears) {
    struct Case {
        RewardAnswer answer;
        bool result;
        const char* closedEvent;
        Strings fannedOut;  // the status events every sink gets
        Strings morvo;      // the event server also hears how the video closed
        // True when the closed video restarts the schedule: videoAdNow goes back to 60 and
        // timeCompleted is cleared. A video closed early leaves both as they were.
        bool scheduleRestarted;
    };
    const Case cases[] = {
        {RewardAnswer::Granted,
         true,
         "VideoClosed_Complete",
         {"StartVideoAd", "SuccessVideoAd"},
         {"StartVideoAd", "SuccessVideoAd", "VideoClosed_Complete"},
         true},
        {RewardAnswer::ClosedEarly,
         false,
         "VideoClosed_Not_Complete",
         {"StartVideoAd"},
         {"StartVideoAd", "VideoClosed_Not_Complete"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closedEvent);
        testing::AdsFixture f;
        // Chosen before the first step, because that step loads the video this answer belongs to.
        f.Network().SetNextRewardAnswer(c.answer);
        f.runtime.Step();
        GameAutoAdsManager& schedule = GameAutoAdsManager::Instance();
        schedule.Init();
        // 12.5 and the true flags differ from what a restart leaves behind, so a restart cannot be
        // mistaken for untouched values.
        schedule.videoAdNow = 12.5f;
        schedule.videoAdTimeCompleted = true;
        schedule.timeCompleted = true;

        std::vector<bool> results;
        float videoAdNowAtCall = -1;
        GameZone::ShowISRewardVideo([&](bool ok) {
            results.push_back(ok);
            // Read inside the callback, since a look afterwards could not tell whether the
            // schedule was restarted before or after the feature got its result.
            videoAdNowAtCall = schedule.videoAdNow;
        });
        EXPECT_TRUE(results.empty()) << "the result waits for the close notice";
        f.runtime.Step();
        ASSERT_EQ(results, std::vector<bool>{c.result});
        EXPECT_EQ(videoAdNowAtCall, c.scheduleRestarted ? 60.0f : 12.5f)
            << "the schedule is told before the feature";
        EXPECT_EQ(schedule.timeCompleted, !c.scheduleRestarted);

        EXPECT_EQ(f.MorvoWithoutImpressions(), c.morvo);
        EXPECT_EQ(f.Facebook(), c.fannedOut) << "the close event goes to the event server only";
        EXPECT_EQ(f.Firebase(), c.fannedOut);
        // Both flags are down again once the result is delivered, so nothing carries over into the
        // next show.
        EXPECT_FALSE(f.Ads().videoAdRewardGet);
        EXPECT_FALSE(f.Ads().VideoComplete);
    }
}

TEST_F(IronSourceTest, WithoutAVideoNothingHappensAndTheCallbackNeverComes) {
    Network().SetNextRewardAnswer(RewardAnswer::NoVideo);
    runtime.Step();
    int calls = 0;
    GameZone::ShowISRewardVideo([&](bool) { ++calls; });
    // Ten frames leave room for a late callback: the request is dropped, not kept until a video
    // turns up.
    runtime.StepFrames(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Network().CallCount(AdNetwork::Op::ShowRewardedVideo), 0) << "the network is not even asked";
}

TEST_F(IronSourceTest, AVideoThatFailsToShowDeliversNothingAndTheNextShowReplacesItsCallback) {
    runtime.Step();
    Strings got;
    // The video itself is loaded and ready; it is the show that fails, so the failure event is
    // sent and no start event comes before it.
    Network().FailNextRewardedShow();
    SDKManager::ShowISRewardVideo([&](bool ok) { got.push_back(ok ? "first:true" : "first:false"); });
    runtime.StepFrames(3);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Facebook(), (Strings{"FailedVideoAd"}));
    EXPECT_TRUE(Ads().VideoComplete) << "the callback waits";
    // The pending callback is a single slot. This call overwrites the first one, which is then
    // never run, even though the second video is granted.
    SDKManager::ShowISRewardVideo([&](bool ok) { got.push_back(ok ? "second:true" : "second:false"); });
    runtime.StepFrames(3);
    EXPECT_EQ(got, (Strings{"second:true"}));
}

TEST_F(IronSourceTest, InterstitialCallbackComesOnceAndEveryCloseAsksForTheNext) {
    runtime.Step();
    ASSERT_TRUE(Network().isInterstitialReady());
    int calls = 0;
    SDKManager::ShowInterstitialAd([&] { ++calls; });
    // Counted after the show and before the step, so the one extra load below can come only from
    // the close.
    const int loadsBefore = Network().CallCount(AdNetwork::Op::LoadInterstitial);
    runtime.Step();
    EXPECT_EQ(calls, 1) << "show succeeded and closed both arrived; only the first calls back";
    EXPECT_EQ(Network().CallCount(AdNetwork::Op::LoadInterstitial), loadsBefore + 1);
    EXPECT_EQ(Facebook(), (Strings{"SuccessInterstitialAd"}));

    // Not ready: a load is asked for and the callback is dropped.
    Network().SetFill(false);
    SDKManager::ShowInterstitialAd([&] { ++calls; });
    // Fill is back on, so a later load may succeed. The interstitial still must not show by
    // itself, and the show count stays at 1.
    Network().SetFill(true);
    runtime.StepFrames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Network().CallCount(AdNetwork::Op::ShowInterstitial), 1);
}

TEST_F(IronSourceTest, InterstitialLoadFailuresAreRetriedAtOnceExceptForNoFill) {
    struct Case {
        int code;
        int extraLoads;
    };
    // 508 and 509 are the codes that must not trigger another load; the rest, 0 included, ask
    // again exactly once.
    const Case cases[] = {{508, 0}, {509, 0}, {520, 1}, {1158, 1}, {0, 1}};
    runtime.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // All rows share one fixture, so each measures the increase from its own starting count.
        const int before = Network().CallCount(AdNetwork::Op::LoadInterstitial);
        Network().InjectInterstitialLoadFailed({c.code, "failed"});
        runtime.Step();
        EXPECT_EQ(Network().CallCount(AdNetwork::Op::LoadInterstitial), before + c.extraLoads);
    }
}

// Each row: the stored total before, the impressions in order, the milestone events they send,
// and the stored total after.
TEST(AdRevenueTest, MilestonesForEachHundredthBelowTwentyCentsAndEachTenthAfter) {
    // The number in an event name is the total in hundredths. From 0.15, adding 0.2 gives 0.35:
    // that sends 16 to 20, skips 21 to 29, then sends 30. Landing exactly on a mark counts as
    // reaching it, and a mark already reached is not sent again: starting at 0.2 the next event is
    // 30.
    struct Case {
        const char* what;
        // Empty means the key was never written, which must behave like a total of zero.
        std::optional<float> stored;
        std::vector<float> impressions;
        Strings events;
        float total;
    };
    const Case cases[] = {
        {"crossing 0.20 from below sends the 20th hundredth, not a tenth",
         0.195f,
         {0.02f},
         {"ad_revenue_20"},
         0.215f},
        {"past 0.20 only tenths count", 0.25f, {0.1f}, {"ad_revenue_30"}, 0.35f},
        {"small steps add up to the first hundredth",
         std::nullopt,
         {0.003f, 0.003f, 0.003f, 0.003f},
         {"ad_revenue_1"},
         0.012f},
        {"a split across 0.20 sends every hundredth up to it, then the tenths",
         0.15f,
         {0.2f},
         {"ad_revenue_16", "ad_revenue_17", "ad_revenue_18", "ad_revenue_19", "ad_revenue_20",
          "ad_revenue_30"},
         0.35f},
        {"from zero to exactly 0.20",
         0.0f,
         {0.2f},
         {"ad_revenue_1",  "ad_revenue_2",  "ad_revenue_3",  "ad_revenue_4",  "ad_revenue_5",
          "ad_revenue_6",  "ad_revenue_7",  "ad_revenue_8",  "ad_revenue_9",  "ad_revenue_10",
          "ad_revenue_11", "ad_revenue_12", "ad_revenue_13", "ad_revenue_14", "ad_revenue_15",
          "ad_revenue_16", "ad_revenue_17", "ad_revenue_18", "ad_revenue_19", "ad_revenue_20"},
         0.2f},
        {"a big impression sends every tenth it crosses",
         0.2f,
         {0.5f},
         {"ad_revenue_30", "ad_revenue_40", "ad_revenue_50", "ad_revenue_60", "ad_revenue_70"},
         0.7f},
        {"nothing crossed", 0.41f, {0.05f}, {}, 0.46f},
        {"a revenue that makes no sense counts as none", 0.05f, {-1.0f}, {}, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::AdsFixture f;
        if (c.stored) f.runtime.Store().SetFloat(KeysHelper::PLAYER_AD_REVENUE, *c.stored);
        for (float x : c.impressions) f.Ads().AddAdRevenue(x);
        EXPECT_EQ(f.MorvoStartingWith("ad_revenue_"), c.events);
        EXPECT_EQ(f.Facebook(), c.events) << "milestones go through the fan-out";
        // The fallback of -1 makes a total that was never written fail here instead of passing as
        // zero.
        EXPECT_FLOAT_EQ(f.runtime.Store().GetFloat(KeysHelper::PLAYER_AD_REVENUE, -1), c.total);
    }
}

TEST(AdRevenueTest, SmallStepsSendTheFirstHundredthWithTheImpressionThatCrossesIt) {
    testing::AdsFixture f;
    Strings after;
    for (int i = 0; i < 4; ++i) {
        f.Ads().AddAdRevenue(0.003f);
        // The running totals are 0.003, 0.006, 0.009 and 0.012, so the count stays at 0 for three
        // impressions and becomes 1 with the fourth. Checking after each one catches an event sent
        // too early, which a check at the end would miss.
        after.push_back(std::to_string(f.MorvoStartingWith("ad_revenue_").size()));
    }
    EXPECT_EQ(after, (Strings{"0", "0", "0", "1"}));
}

TEST_F(IronSourceTest, EveryImpressionIsReportedInFieldOrderAndItsRevenueCounted) {
    sdk::ImpressionData d;
    d.auctionId = "a-1";
    d.adUnit = "rewardedVideo";
    d.country = "DE";
    d.revenue = 0.0125;
    d.lifetimeRevenue = 1.5;
    d.conversionValue = 3;
    Network().InjectImpression(d);
    sdk::ImpressionData bare;  // no revenue at all
    bare.adUnit = "interstitial";
    // The stored total is set after the first impression was injected and still counts towards it,
    // because impressions are handled in the step below.
    runtime.Store().SetFloat(KeysHelper::PLAYER_AD_REVENUE, 0.005f);
    Network().InjectImpression(bare);
    runtime.Step();

    std::vector<nlohmann::json> all = MorvoRecords(), sent;
    for (const nlohmann::json& r : all)
        if (r["event_type"] != "AppKochava") sent.push_back(r);  // the attribution's, at the first frame
    // Three records: the first impression, the milestone it triggers, and the second impression,
    // which has no revenue and so no milestone.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["event_type"], "ad_revenue");
    // Compared as raw text because field order matters, and unset fields must appear as null
    // rather than be left out.
    EXPECT_EQ(sent[0]["ads_data"],
              R"({"auctionId":"a-1","adUnit":"rewardedVideo","country":"DE","ab":null,"segmentName":null,)"
              R"("placement":null,"adNetwork":null,"instanceName":null,"instanceId":null,"revenue":0.0125,)"
              R"("precision":null,"lifetimeRevenue":1.5,"encryptedCPM":null,"conversionValue":3})");
    EXPECT_EQ(sent[1]["event_type"], "ad_revenue_1") << "0.005 + 0.0125 crosses the first hundredth";
    EXPECT_EQ(sent[1]["ads_data"], nullptr) << "not the impression before it";
    EXPECT_EQ(sent[2]["event_type"], "ad_revenue");
    EXPECT_EQ(nlohmann::json::parse(sent[2]["ads_data"].get<std::string>())["revenue"], nullptr);
    EXPECT_EQ(nlohmann::json::parse(sent[2]["ads_data"].get<std::string>())["auctionId"], nullptr)
        << "nothing left from the first";
    // 0.005 + 0.0125 = 0.0175; the impression without revenue adds nothing.
    EXPECT_FLOAT_EQ(runtime.Store().GetFloat(KeysHelper::PLAYER_AD_REVENUE), 0.0175f);
}

TEST_F(IronSourceTest, AFailingSinkEndsTheFanOutSilently) {
    // Text that is not UTF-8 cannot be written by the Facebook sink; Firebase, after it, gets nothing.
    const std::string broken = "bad\xff";
    SDKManager::LogEvent("first");
    SDKManager::LogEvent("Attributed", broken);
    SDKManager::LogEvent("last");
    // The event server comes before the failing sink, so it has the broken event too. The failure
    // ends the fan-out of that one event, and "last" reaches all three.
    EXPECT_EQ(Morvo(), (Strings{"first", "Attributed", "last"}));
    EXPECT_EQ(Facebook(), (Strings{"first", "last"}));
    EXPECT_EQ(Firebase(), (Strings{"first", "last"}));
    // With content, the event server gets the name only.
    runtime.Step();  // both services start and write what they held back
    SDKManager::LogEvent("AppKochava", "paid");
    auto last = [](const std::deque<std::string>& lines) { return nlohmann::json::parse(lines.back()); };
    // Facebook files the content under a fixed key, while Firebase uses the event's own name as
    // the key.
    EXPECT_EQ(last(sdk::FacebookSdk::Instance().Log().Recent())["parameters"]["fb_description"], "paid");
    EXPECT_EQ(last(sdk::FirebaseApp::Instance().Log().Recent())["parameters"]["AppKochava"], "paid");
    EXPECT_EQ(MorvoRecords().back()["event_type"], "AppKochava") << "the event server gets the name only";
}

TEST_F(IronSourceTest, PauseAndConsentGoToTheNetwork) {
    SDKManager::OnApplicationPause(true);
    EXPECT_TRUE(Network().Paused());
    SDKManager::OnApplicationPause(false);
    EXPECT_FALSE(Network().Paused());
    SDKManager::LoadConsentViewWithType_Pre();
    SDKManager::ShowConsentViewWithType_Pre();
    const Strings& calls = Network().SetupCalls();
    // Only the last two entries are compared, since the calls made during start are already at the
    // front of the list.
    EXPECT_EQ(Strings(calls.end() - 2, calls.end()),
              (Strings{"loadConsentViewWithType:pre", "showConsentViewWithType:pre"}));
}

}  // namespace
}  // namespace game
