#include "game/ui/PopOfflineEarningUICtrl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/WallClock.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameZone.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/DialogRig.h"
#include "sdk/ads/AdNetwork.h"

namespace game {
namespace {

// 18 December 2026 00:00:00 UTC: a point of the stored stamp's 128-second grain.
constexpr std::int64_t kStampSeconds = 1797552000;

struct Offline {
    bool stamp = true;                  // an earlier run stored its end
    std::int64_t offlineSeconds = 896;  // since then
    int offlineBuys = 1;                // 1: 200 coins an hour; 10: 6,000
    bool videoReadyAtBuild = false;     // a video is ready before the screens are built
    bool gateOpen = false;              // the action gate when the dialog is built
};

// The shipped dialog on a headless run whose clock is the given time after the stored stamp, with
// the ad network started (videos load only when a test says so).
class OfflineRig : public test::DialogRig {
public:
    explicit OfflineRig(const Offline& o)
        : DialogRig(Store(o)), clock(engine::InstallManualWallClock(runtime)) {
        clock.SetUtcMilliseconds((kStampSeconds + o.offlineSeconds) * 1000);
        SDKManager::Start();
        Network().SetNextRewardAnswer(sdk::RewardAnswer::NoVideo);
        if (o.videoReadyAtBuild) SetVideo(sdk::RewardAnswer::Granted);
        GameZone::SetCanAction(o.gateOpen);
        dialog = Load("ui/pop_offline_earn");
        Ctrl().InitUI(dialog);
    }
    static std::unique_ptr<engine::PreferenceStore> Store(const Offline& o) {
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        if (o.stamp) store->SetFloat("offlinetimestamp", static_cast<float>(kStampSeconds));
        store->SetInt("offlineearningbuycount", o.offlineBuys);
        store->SetFloat("coin", 0);
        store->SetFloat("totalcoin", 0);
        return store;
    }

    sdk::AdNetwork& Network() { return sdk::AdNetwork::Instance(); }
    PopOfflineEarningUICtrl& Ctrl() { return PopOfflineEarningUICtrl::Instance(); }
    // The network's answer for the next videos; its notice arrives at the next frame.
    void SetVideo(sdk::RewardAnswer answer) { Network().SetNextRewardAnswer(answer); }
    bool Open() { return dialog->ActiveSelf(); }
    engine::SceneObject* Child(const char* path) { return dialog->Find(path); }
    std::string TextOf(const char* path) { return Child(path)->GetComponent<engine::Text>()->text; }
    float Coins() { return UserInfo::GetInstance().Coin(); }

    engine::ManualWallClock& clock;
    engine::SceneObject* dialog = nullptr;
};

TEST(OfflineEarningTest, AmountsForTheTimeAwayAtTheHourlyRate) {
    struct Case {
        std::int64_t seconds;
        int buys;
        std::int32_t plain;
    };
    const Case cases[] = {
        {896, 1, 49},
        {128, 1, 7},           // the smallest offline time there is
        {500096, 10, 833493},  // 500,096 x 6,000 is beyond the 32-bit range
        {3600, 5, 995},        // an hour is 3,584 s on the stamp's 128-second grain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        for (bool watch : {false, true}) {
            OfflineRig rig(Offline{.offlineSeconds = c.seconds, .offlineBuys = c.buys});
            EXPECT_FALSE(rig.Open()) << "waits for the first video";
            rig.SetVideo(sdk::RewardAnswer::Granted);
            rig.runtime.Step();
            ASSERT_TRUE(rig.Open());
            EXPECT_EQ(rig.Ctrl().moneyBaseGet, c.plain);
            const std::string amount = NumberExpand::ToStandardString(c.plain, false);
            EXPECT_EQ(rig.TextOf("OfflineIcon/MoneyShow"), "$" + amount);
            EXPECT_EQ(rig.TextOf("CancelBtn/Title"), "Get Only $" + amount);
            if (watch) {
                rig.Tap(rig.Child("OKBtn"));
                rig.runtime.Step();  // the video's answer
            } else {
                rig.runtime.StepFrames(121);
                rig.Tap(rig.Child("CancelBtn"));
            }
            EXPECT_FALSE(rig.Open());
            const float granted = static_cast<float>(watch ? 2 * c.plain : c.plain);
            EXPECT_EQ(rig.Coins(), granted) << (watch ? "video" : "plain");
            EXPECT_EQ(UserInfo::GetInstance().TotalCoin(), granted) << "the lifetime total grows too";
            EXPECT_EQ(PlayerStatistics::Instance().OfflineEarned(), granted) << "and the statistics";
            EXPECT_EQ(PlayerStatistics::Instance().VideosWatched(), watch ? 1 : 0);
        }
    }
}

TEST(OfflineEarningTest, NothingToGrantMeansNoDialogAndNoSecondAttempt) {
    struct Case {
        const char* what;
        Offline setup;
    };
    const Case cases[] = {
        {"a first start", Offline{.stamp = false}},
        {"no offline level bought", Offline{.offlineBuys = 0}},
        {"less than the grain away", Offline{.offlineSeconds = 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineRig rig(c.setup);
        rig.SetVideo(sdk::RewardAnswer::Granted);
        rig.runtime.Step();
        EXPECT_FALSE(rig.Open());
        EXPECT_FALSE(rig.Ctrl().canGetReward) << "the offer was attempted";
        // Even with something to grant now, this run offers nothing more.
        rig.runtime.Store().SetFloat("offlinetimestamp", static_cast<float>(kStampSeconds - 3600));
        rig.runtime.Store().SetInt("offlineearningbuycount", 3);
        rig.SetVideo(sdk::RewardAnswer::NoVideo);
        rig.runtime.Step();
        rig.SetVideo(sdk::RewardAnswer::Granted);
        rig.runtime.Step();
        EXPECT_FALSE(rig.Open());
    }
}

TEST(OfflineEarningTest, OpensDuringItsSetUpWhenAVideoIsReadyAndPutsTheGateBack) {
    struct Case {
        bool gateAtBuild;
        bool gateLater;  // the driver's start opens the gate after the screens are built
    };
    const Case cases[] = {{false, true}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gateAtBuild);
        OfflineRig rig(Offline{.videoReadyAtBuild = true, .gateOpen = c.gateAtBuild});
        EXPECT_TRUE(rig.Open()) << "opened inside InitUI";
        EXPECT_FALSE(GameZone::CanAction()) << "the gate is closed while it shows";
        GameZone::SetCanAction(c.gateLater);
        rig.runtime.StepFrames(121);
        rig.Tap(rig.Child("CancelBtn"));
        EXPECT_FALSE(rig.Open());
        EXPECT_EQ(GameZone::CanAction(), c.gateAtBuild) << "the value saved at opening";
    }
}

// The plain button stands in its place from the opening, faint and not pressable; a tap on it
// before two seconds takes nothing, and from two seconds on it is fully drawn and takes the amount.
TEST(OfflineEarningTest, ThePlainButtonIsPressableOnlyAfterTwoSeconds) {
    OfflineRig rig(Offline{.videoReadyAtBuild = true});
    ASSERT_TRUE(rig.Open());
    engine::SceneObject* cancel = rig.Child("CancelBtn");
    auto* face = cancel->GetComponent<engine::Image>();
    const float fullAlpha = 1.0f;
    EXPECT_TRUE(cancel->ActiveSelf()) << "in its place, no hole in the panel";
    EXPECT_LT(face->color.a, 0.5f * fullAlpha);
    rig.runtime.StepFrames(118);
    rig.Tap(cancel);
    EXPECT_TRUE(rig.Open());
    EXPECT_EQ(rig.Coins(), 0.0f);
    rig.runtime.StepFrames(2);
    EXPECT_FLOAT_EQ(face->color.a, fullAlpha);
    rig.Tap(cancel);
    EXPECT_FALSE(rig.Open());
    EXPECT_EQ(rig.Coins(), 49.0f);
}

TEST(OfflineEarningTest, AVideoClosedEarlyGrantsNothingAndTheDialogStays) {
    OfflineRig rig(Offline{.videoReadyAtBuild = true});
    rig.SetVideo(sdk::RewardAnswer::ClosedEarly);
    rig.Tap(rig.Child("OKBtn"));
    rig.runtime.Step();
    EXPECT_TRUE(rig.Open());
    EXPECT_EQ(rig.Coins(), 0.0f);
    // With no video at all a press does nothing either; the plain amount is still there.
    rig.SetVideo(sdk::RewardAnswer::NoVideo);
    rig.runtime.Step();
    rig.Tap(rig.Child("OKBtn"));
    EXPECT_TRUE(rig.Open());
    rig.runtime.StepFrames(121);
    rig.Tap(rig.Child("CancelBtn"));
    EXPECT_EQ(rig.Coins(), 49.0f);
}

TEST(OfflineEarningTest, AmountsNeverOverflow) {
    struct Case {
        std::int32_t seconds, perHour, amount;
    };
    const Case cases[] = {
        {500096, 6000, 833493},
        {INT_MAX, INT_MAX, INT_MAX},  // a damaged store: as much as an int holds, never negative
        {1, 1, 0},
        {3600, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopOfflineEarningUICtrl::OfflineAmount(c.seconds, c.perHour), c.amount) << c.seconds;
}

}  // namespace
}  // namespace game
