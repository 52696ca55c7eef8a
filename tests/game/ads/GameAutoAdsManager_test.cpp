#include "game/ads/GameAutoAdsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/GameZone.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using sdk::AdNetwork;

// Advances the schedule first thing in its update, as the game driver does, and notes the frame of
// every interstitial the network is asked to show.
struct Driver : engine::ComponentOf<Driver> {
    std::vector<std::int64_t>* shows = nullptr;
    int lastShowCount = 0;
    void Update() override {
        GameAutoAdsManager::Instance().Update();
        const int count = AdNetwork::Instance().CallCount(AdNetwork::Op::ShowInterstitial);
        if (count != lastShowCount) shows->push_back(GetRuntime().Clock().FrameCount());
        lastShowCount = count;
    }
};

class AutoAdsTest : public ::testing::Test, public testing::AdsFixture {
protected:
    AutoAdsTest() {
        GameAutoAdsManager::Instance().Init();
        runtime.GetWorld().Create("driver")->AddComponent<Driver>()->shows = &shows;
    }
    GameAutoAdsManager& Schedule() { return GameAutoAdsManager::Instance(); }
    int LoadRequests() { return Network().CallCount(AdNetwork::Op::LoadInterstitial); }
    // The frame at which that many seconds of 1/60 s frames have passed.
    static std::int64_t Frame(double seconds) { return std::llround(seconds * 60); }
    void RunUntilFrame(std::int64_t frame) {
        while (runtime.Clock().FrameCount() < frame) runtime.Step();
    }

    std::vector<std::int64_t> shows;
};

// The countdowns subtract 32-bit frame times from 32-bit floats; over 18,000 frames the rounding
// adds up to a few hundredths of a second, so a countdown of N seconds ends within a few frames
// of N x 60 (300 s come out as 18,002 frames).
MATCHER_P(AboutFrame, frame, "") {
    return arg >= frame - 3 && arg <= frame + 3;
}

TEST_F(AutoAdsTest, AnAlwaysReadyInterstitialComesEvery300SecondsOfPlay) {
    RunUntilFrame(Frame(905));
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_THAT(shows[0], AboutFrame(Frame(300)));
    EXPECT_THAT(shows[1] - shows[0], AboutFrame(Frame(300)));
    EXPECT_THAT(shows[2] - shows[1], AboutFrame(Frame(300)));
}

TEST_F(AutoAdsTest, ARewardAt280SecondsMovesTheInterstitialTo340) {
    RunUntilFrame(Frame(280));
    GameZone::ShowISRewardVideo(nullptr);
    runtime.Step();  // the reward arrives in this frame's delivery, before the schedule's update
    EXPECT_EQ(Schedule().videoAdNow, 60.0f - 1.0f / 60.0f);
    RunUntilFrame(Frame(302));
    EXPECT_TRUE(Schedule().interstitialAdTimeCompleted) << "the interstitial countdown ran out at 300 s";
    EXPECT_TRUE(shows.empty());
    RunUntilFrame(Frame(345));
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_THAT(shows[0], AboutFrame(Frame(340)));
}

TEST_F(AutoAdsTest, ASkippedVideoDoesNotRestartTheVideoCountdown) {
    RunUntilFrame(Frame(280));
    Network().SetNextRewardAnswer(sdk::RewardAnswer::ClosedEarly);
    runtime.Step();
    bool result = true;
    GameZone::ShowISRewardVideo([&](bool ok) { result = ok; });
    runtime.Step();
    EXPECT_FALSE(result);
    RunUntilFrame(Frame(305));
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_THAT(shows[0], AboutFrame(Frame(300)));
}

TEST_F(AutoAdsTest, WithoutAnInterstitialItTriesEveryFiveFramesAndShowsTheFirstThatIsReady) {
    Network().SetFill(false);
    while (!Schedule().timeCompleted && runtime.Clock().FrameCount() < Frame(310)) runtime.Step();
    ASSERT_TRUE(Schedule().timeCompleted);
    EXPECT_THAT(runtime.Clock().FrameCount(), AboutFrame(Frame(300)));
    // Each attempt asks the network for a load.
    std::vector<std::int64_t> attempts;
    int requests = LoadRequests();
    for (int i = 0; i < 30; ++i) {
        runtime.Step();
        if (LoadRequests() != requests) attempts.push_back(runtime.Clock().FrameCount());
        requests = LoadRequests();
    }
    ASSERT_EQ(attempts.size(), 6u);
    for (std::size_t i = 1; i < attempts.size(); ++i) EXPECT_EQ(attempts[i] - attempts[i - 1], 5) << i;
    EXPECT_TRUE(shows.empty());

    // With fill the load the last attempt asked for comes in, and the next attempt shows it.
    Network().SetFill(true);
    RunUntilFrame(attempts.back() + 5);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0], attempts.back() + 5);
    EXPECT_FALSE(Schedule().timeCompleted);
    EXPECT_EQ(Schedule().interstitialAdNow, 300.0f) << "a fresh countdown from the next frame on";
}

TEST_F(AutoAdsTest, ARewardWhileTryingStopsTheAttemptsForSixtySeconds) {
    Network().SetFill(false);
    RunUntilFrame(Frame(301));
    ASSERT_TRUE(Schedule().timeCompleted);
    Network().SetFill(true);
    Network().SetNextRewardAnswer(sdk::RewardAnswer::Granted);
    runtime.Step();
    GameZone::ShowISRewardVideo(nullptr);
    runtime.Step();
    const std::int64_t rewardedAt = runtime.Clock().FrameCount();
    EXPECT_FALSE(Schedule().timeCompleted);
    const int before = LoadRequests();
    RunUntilFrame(rewardedAt + Frame(59));
    EXPECT_EQ(LoadRequests(), before) << "no attempts while the video countdown runs";
    EXPECT_TRUE(shows.empty());
    Network().loadInterstitial();  // ready when the attempts resume
    RunUntilFrame(rewardedAt + Frame(61));
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_THAT(shows[0], AboutFrame(rewardedAt + Frame(60)));
}

TEST(AutoAdsSteps, BothCountdownsEndingInOneFrameMakeOneAttempt) {
    testing::AdsFixture f;
    GameAutoAdsManager& s = GameAutoAdsManager::Instance();
    s.Init();
    f.Network().SetFill(false);
    s.interstitialAdNow = 0.01f;
    s.videoAdNow = 0.01f;
    const int before = f.Network().CallCount(AdNetwork::Op::LoadInterstitial);
    s.InterstitialAdTimeDown(0.02f);
    s.VideoAdTimeDown(0.02f);
    EXPECT_TRUE(s.timeCompleted);
    EXPECT_EQ(f.Network().CallCount(AdNetwork::Op::LoadInterstitial), before + 1) << "one attempt, one load";
    EXPECT_EQ(s.interstitialValidCheck, 5);
    // Attempts count down 5 frames; the countdowns stand still meanwhile.
    for (int i = 0; i < 4; ++i) s.Update();
    EXPECT_EQ(s.interstitialValidCheck, 1);
    EXPECT_EQ(f.Network().CallCount(AdNetwork::Op::LoadInterstitial), before + 1);
    s.Update();
    EXPECT_EQ(f.Network().CallCount(AdNetwork::Op::LoadInterstitial), before + 2);
}

}  // namespace
}  // namespace game
