// The upgrades panel: which face each button shows, what a click takes and costs, and the level
// offered for a video when coins fall short.

#include "game/ui/PopToolsUICtrl.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Ui.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/ui/DialogRig.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

using test::DialogRig;

struct Upgrade {
    const char* button;
    int (UserInfo::*count)();
};
const Upgrade kIncome{"IncomeBtn", &UserInfo::BlockMoneyIncomeBuyCount};
const Upgrade kSpeed{"SpeedBtn", &UserInfo::AutoClickSpeedBuyCount};
const Upgrade kOffline{"OfflineBtn", &UserInfo::OfflineEarningBuyCount};
const Upgrade kAll[] = {kIncome, kSpeed, kOffline};

// A run with the shipped panel, opened for a player with the given balance.
struct ToolsRig {
    // freeLevels false: the day's free levels are already taken.
    ToolsRig(bool freeLevels, float coins) {
        if (!freeLevels) {
            user.SetBlockMoneyIncomeFree(0);
            user.SetAutoClickSpeedFree(0);
        }
        user.UserCoinChange(coins - user.Coin(), false);
        panel = rig.Load("ui/pop_tools");
        ctrl.InitUI(panel);
        ctrl.Show();
        // A video stand-in: counts requests and answers with the set result, or never (no video).
        GameZone::SetRewardVideoHandler([this](RewardVideoCall call) {
            ++videoRequests;
            if (videoReady) call(videoRewarded);
        });
    }
    engine::SceneObject* Btn(const Upgrade& u) { return panel->Find(std::string("Middle/") + u.button); }
    // The one face shown: "Free", "CoinCost" or "AdCost"; "?" unless exactly one is.
    std::string Face(const Upgrade& u) {
        std::string shown;
        int count = 0;
        for (const char* face : {"Free", "CoinCost", "AdCost"}) {
            engine::SceneObject* f = Btn(u)->FindChild(face);
            if (f && f->ActiveSelf()) {
                shown = face;
                ++count;
            }
        }
        return count == 1 ? shown : "?";
    }
    std::string TextOf(const Upgrade& u, const char* path) {
        return Btn(u)->Find(path)->GetComponent<engine::Text>()->text;
    }

    DialogRig rig;
    UserInfo& user = UserInfo::GetInstance();
    PopToolsUICtrl& ctrl = PopToolsUICtrl::Instance();
    engine::SceneObject* panel = nullptr;
    int videoRequests = 0;
    bool videoReady = false;
    bool videoRewarded = false;
};

TEST(PopToolsTest, FreshPlayerTakesIncomeAndSpeedForFreeOnce) {
    ToolsRig t(true, UserInfo::Coin_Defult);
    EXPECT_EQ(t.Face(kIncome), "Free");
    EXPECT_EQ(t.Face(kSpeed), "Free");
    EXPECT_EQ(t.Face(kOffline), "CoinCost") << "the offline button has no free face";
    EXPECT_EQ(t.Btn(kOffline)->FindChild("Free"), nullptr);

    struct Case {
        const Upgrade& u;
        const char* value;  // the level after the free one
        const char* price;
    };
    const Case cases[] = {{kIncome, "+0.2", "$120"}, {kSpeed, "x1.4", "$120"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u.button);
        t.rig.Tap(t.Btn(c.u));
        EXPECT_EQ(t.user.Coin(), UserInfo::Coin_Defult) << "the free level costs nothing";
        EXPECT_EQ((t.user.*c.u.count)(), 1);
        EXPECT_EQ(t.Face(c.u), "CoinCost");
        EXPECT_EQ(t.TextOf(c.u, "Value"), c.value);
        EXPECT_EQ(t.TextOf(c.u, "CoinCost/Cost"), c.price);
        t.rig.Tap(t.Btn(c.u));
        EXPECT_EQ((t.user.*c.u.count)(), 2) << "the next level is paid";
        EXPECT_EQ(t.user.Coin(), UserInfo::Coin_Defult - 120);
        t.user.UserCoinChange(120, false);
    }
    EXPECT_EQ(t.user.BlockMoneyIncomeFree(), 0);
    EXPECT_EQ(t.user.AutoClickSpeedFree(), 0);
    EXPECT_EQ(t.TextOf(kOffline, "Value"), "200/h");
    EXPECT_EQ(t.TextOf(kOffline, "CoinCost/Cost"), "$100");
    EXPECT_EQ(t.videoRequests, 0);
}

TEST(PopToolsTest, BalanceExactlyAtThePriceBuysAndEveryFaceReselectsWithNothingLeft) {
    for (const Upgrade& u : kAll) {
        SCOPED_TRACE(u.button);
        ToolsRig t(false, 100);  // every first price is 100
        for (const Upgrade& other : kAll) EXPECT_EQ(t.Face(other), "CoinCost");
        t.rig.Tap(t.Btn(u));
        EXPECT_EQ((t.user.*u.count)(), 1);
        EXPECT_EQ(t.user.Coin(), 0.0f);
        for (const Upgrade& other : kAll) EXPECT_EQ(t.Face(other), "AdCost") << other.button;
        EXPECT_EQ(t.videoRequests, 0) << "a purchase asks for no video";
    }
}

TEST(PopToolsTest, ShortOfCoinsTheLevelIsOfferedForAVideo) {
    struct Case {
        const char* what;
        bool ready, rewarded;
        int levels;  // levels taken by one click
    };
    const Case cases[] = {
        {"no video ready: the request is dropped and nothing follows", false, false, 0},
        {"a video watched to its reward takes the level, coins untouched", true, true, 1},
        {"a video closed early grants nothing", true, false, 0},
    };
    for (const Upgrade& u : kAll) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(u.button) + ": " + c.what);
            ToolsRig t(false, 99);
            ASSERT_EQ(t.Face(u), "AdCost");
            t.videoReady = c.ready;
            t.videoRewarded = c.rewarded;
            t.rig.Tap(t.Btn(u));
            EXPECT_EQ(t.videoRequests, 1);
            EXPECT_EQ((t.user.*u.count)(), c.levels);
            EXPECT_EQ(t.user.Coin(), 99.0f);
            // The texts move on to the next level only when one was taken.
            EXPECT_EQ(t.TextOf(u, "CoinCost/Cost"), c.levels ? "$120" : "$100");
            EXPECT_EQ(t.Face(u), "AdCost");
        }
    }
}

TEST(PopToolsTest, FacesFollowTheBalanceWhileHiddenAndANewDaysFreeLevelShowsAtTheNextCoinChange) {
    ToolsRig t(false, 150);
    t.ctrl.Hide();
    t.user.UserCoinChange(-60, false);  // 90: short everywhere
    for (const Upgrade& u : kAll) EXPECT_EQ(t.Face(u), "AdCost");
    t.user.UserCoinChange(10, false);  // 100
    for (const Upgrade& u : kAll) EXPECT_EQ(t.Face(u), "CoinCost");

    // The day clock sets the flags again; nobody is told until the coins change.
    t.user.SetBlockMoneyIncomeFree(1);
    t.user.SetAutoClickSpeedFree(1);
    EXPECT_EQ(t.Face(kIncome), "CoinCost");
    t.user.UserCoinChange(1, false);
    EXPECT_EQ(t.Face(kIncome), "Free");
    EXPECT_EQ(t.Face(kSpeed), "Free");
    EXPECT_EQ(t.Face(kOffline), "CoinCost");
    t.ctrl.Show();
    t.rig.Tap(t.Btn(kIncome));
    EXPECT_EQ(t.user.Coin(), 101.0f);
    EXPECT_EQ(t.user.BlockMoneyIncomeBuyCount(), 1);
}

TEST(PopToolsTest, TheActionGateIsClosedWhileOpenAndTheCloseButtonClicks) {
    ToolsRig t(true, 2000);
    t.ctrl.Hide();
    EXPECT_TRUE(GameZone::CanAction()) << "hiding at start opens the gate";
    EXPECT_FALSE(t.ctrl.IsShowing());
    t.ctrl.Show();
    EXPECT_FALSE(GameZone::CanAction());
    EXPECT_TRUE(t.panel->ActiveSelf());
    int clicks = t.rig.ClicksPlayed(SoundManager::Sound_UIBtnClick);
    t.rig.Tap(t.panel->Find("Middle/CloseBtn"));
    EXPECT_FALSE(t.panel->ActiveSelf());
    EXPECT_TRUE(GameZone::CanAction());
    EXPECT_EQ(t.rig.ClicksPlayed(SoundManager::Sound_UIBtnClick), clicks + 1);
}

TEST(PopToolsTest, AnUpgradeClicksOnPressThroughItsFaces) {
    ToolsRig t(false, 2000);
    // A press on a face (an image over the button) still goes to the upgrade button.
    for (const Upgrade& u : kAll) {
        SCOPED_TRACE(u.button);
        EXPECT_EQ(t.rig.ButtonAt(t.Btn(u)->FindChild("CoinCost")), t.Btn(u)->GetComponent<engine::Button>());
    }
    int before = t.rig.ClicksPlayed(SoundManager::Sound_UIBtnClick);
    t.rig.Tap(t.Btn(kOffline));
    EXPECT_EQ(t.rig.ClicksPlayed(SoundManager::Sound_UIBtnClick), before + 1)
        << "one click sound, from the press";
}

}  // namespace
}  // namespace game
