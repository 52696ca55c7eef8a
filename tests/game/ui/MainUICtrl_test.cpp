/*
 * Plays the main screen of the game through a HudRun: options choose the coins, blocks already
 * bought, saved slots and screen size, and Start() brings the controllers up. The tests then tap
 * buttons, change what the HUD listens to or step frames, and compare the scene objects with
 * UserInfo, the slots and the recorded sounds. Whatever describes the scene as loaded has to be
 * read before Start(), and the MainUICtrl state after it. A purchase passes several conditions
 * (price, free slot, action gate, video), so a test usually satisfies all but the one it is about.
 */
#include "game/ui/MainUICtrl.h"

#include <gtest/gtest.h>

#include "game/core/UserInfo.h"
#include "game/ui/HudTestKit.h"
#include "game/ui/RewardVideoAvailability.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

using test::HudOptions;
using test::HudRun;

// Child names such as "/Normal" or "/Title" are appended to these paths, so they carry no trailing
// slash.
constexpr const char* kMoneyBtn = "Main/Middle/ToolBtns/MoneyBlockBtn";
constexpr const char* kAdBtn = "Main/Middle/ToolBtns/AdBlockBtn";
constexpr const char* kUpBtn = "Main/Middle/ToolBtns/UpBtn";
constexpr const char* kBadge = "MainUI/RightTop/ChampionsBtn";

// Both faces are checked, so a button showing both or neither fails this helper and ShowsDisabled
// alike.
bool ShowsEnabled(HudRun& run, const std::string& button) {
    return run.Ui(button + "/Normal")->ActiveSelf() && !run.Ui(button + "/Disable")->ActiveSelf();
}
bool ShowsDisabled(HudRun& run, const std::string& button) {
    return !run.Ui(button + "/Normal")->ActiveSelf() && run.Ui(button + "/Disable")->ActiveSelf();
}

TEST(HudSceneTest, EveryObjectTheScreensLookUpExists) {
    HudRun run;
    ASSERT_TRUE(run.loaded) << run.errors.front();
    const char* paths[] = {
        "Main",
        "Main/RobotFingerBtn",
        "Main/RobotFinger",
        "Main/RobotFingerBtn/Title",
        "Main/RobotFingerBtn/AdIcon",
        "Main/RobotFingerBtn/LoadingIcon",
        "Main/RobotFinger/Content/ImageFill",
        "Main/RobotFinger/Content/TimeValue",
        "Main/LeftTop/SettintsBtn",
        "Main/Middle/ToolBtns",
        kUpBtn,
        kMoneyBtn,
        kAdBtn,
        "Main/Middle/ToolBtns/AdBlockBtn/LoadingIcon",
        "Main/Middle/ToolBtns/AdBlockBtn/AdIcon",
        "MainUI",
        "MainUI/Max",
        "MainUI/Top/MoneyShow/Title",
        kBadge,
        "MainUI/RightTop/ChampionsBtn/Rank",
        "MainUI/RightTop/ChampionsBtn/Up",
        "MainUI/RightTop/ChampionsBtn/Down",
        "MainUI/Mask",
        "NoviceGuide",
        "Pop/PopTools",
        "Pop/AdMaxBlocks",
        "Pop/Champions",
        "Pop/Setting",
        "Pop/OfflineEarn",
        "Tip/NetError",
        "Tip/HavingFun",
    };
    // EXPECT lets the loop go on, so one run names every missing path instead of stopping at the
    // first.
    for (const char* path : paths) EXPECT_NE(run.Ui(path), nullptr) << path;
    for (const char* button : {kUpBtn, kMoneyBtn, kAdBtn})
        for (const char* part : {"Normal/click", "Disable/click", "Title"})
            EXPECT_NE(run.Ui(std::string(button) + "/" + part), nullptr) << button << "/" << part;
    EXPECT_NE(run.runtime.GetWorld().Find("/GameCanvas"), nullptr);
    // Dialogs and the tutorial's layer wait hidden for their controllers.
    for (const char* dialog : {"Pop/PopTools", "Pop/Setting", "Tip/NetError", "Tip/HavingFun", "NoviceGuide"})
        EXPECT_FALSE(run.Ui(dialog)->ActiveSelf()) << dialog;

    // The lookups above saw the scene as loaded; from here the controllers do their own, and a
    // failed one should end up in errors.
    run.Start();
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

TEST(HudSceneTest, FreshPlayerSeesTwoThousandCoinsAndAHiddenBadge) {
    HudRun run;
    run.Start();
    EXPECT_EQ(run.UiText("MainUI/Top/MoneyShow/Title")->text, "$2K");
    EXPECT_FALSE(run.Ui(kBadge)->ActiveSelf());
    // The upgrades button is enabled once and for good.
    EXPECT_TRUE(ShowsEnabled(run, kUpBtn));
}

TEST(HudSceneTest, CoinButtonPriceAndEnablingFollowBalanceAndSlots) {
    struct Case {
        const char* what;
        float coin;
        int bought;
        bool slotsFull;
        const char* title;
        bool enabled;
    };
    // The price depends on the blocks bought, not on coins or slots: the three rows with 2 bought
    // all show $100. Enabling needs coins of at least the price and a free slot, so 100 passes and
    // 99 does not, while 100000 fails on the slots alone.
    const Case cases[] = {
        {"exactly the price, a slot free", 100, 2, false, "$100", true},
        {"one coin short", 99, 2, false, "$100", false},
        // The saved slots are restored after the display registers: it hears each block arrive.
        {"rich but every slot taken", 100000, 2, true, "$100", false},
        {"later price shortened", 5000, 60, false, "$2.9K", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudRun run(
            HudOptions{.coin = c.coin, .boughtBlocks = c.bought, .slots = c.slotsFull ? "[1,2,4]" : nullptr});
        run.Start();
        EXPECT_EQ(run.UiText(std::string(kMoneyBtn) + "/Title")->text, c.title);
        // The button's own state and its two faces are checked separately, so a face that was not
        // redrawn after a change is caught.
        EXPECT_EQ(MainUICtrl::Instance().MoneyBlockBtn().Enable(), c.enabled);
        EXPECT_TRUE(c.enabled ? ShowsEnabled(run, kMoneyBtn) : ShowsDisabled(run, kMoneyBtn));
    }
}

TEST(HudSceneTest, BuyingAtExactlyThePriceLeavesZeroAndReprices) {
    HudRun run(HudOptions{.coin = 100, .boughtBlocks = 2});
    run.Start();
    run.Tap(kMoneyBtn);
    UserInfo& user = UserInfo::GetInstance();
    // An exact float comparison is fine here: 100 and 0 are both represented exactly.
    EXPECT_EQ(user.Coin(), 0.0f);
    EXPECT_EQ(user.CmnCoinBuyBlockCount(), 3);
    // -1 marks an empty slot; the bought block, a 1, goes into the first one.
    EXPECT_EQ(run.Slots(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(run.UiText(std::string(kMoneyBtn) + "/Title")->text, "$110");
    EXPECT_EQ(run.UiText("MainUI/Top/MoneyShow/Title")->text, "$0");
    // Two slots are still free, so it is the balance that disables the button: 0 coins against the
    // new price of $110.
    EXPECT_TRUE(ShowsDisabled(run, kMoneyBtn));
    // A click now (disabled, not enough coins) changes nothing.
    run.Tap(kMoneyBtn);
    EXPECT_EQ(run.FilledSlots(), 1);
    EXPECT_EQ(user.CmnCoinBuyBlockCount(), 3);
}

TEST(HudSceneTest, WithEverySlotTakenBothBlockButtonsOnlyClick) {
    // 100000 coins are far above the $100 price, which leaves the full slots as the only reason to
    // refuse the purchase.
    HudRun run(HudOptions{.coin = 100000, .boughtBlocks = 2, .slots = "[1,2,4]"});
    int videoRequests = 0;
    GameZone::SetRewardVideoHandler([&](RewardVideoCall call) {
        ++videoRequests;
        call(true);
    });
    // With a video ready, the ad button can be disabled only by the slots. The handler above would
    // reward at once, so a request that slipped through would show in the count.
    RewardVideoAvailability::GetInstance().SetReady(true);
    run.Start();
    EXPECT_TRUE(ShowsDisabled(run, kMoneyBtn));
    EXPECT_TRUE(ShowsDisabled(run, kAdBtn));
    run.Tap(kMoneyBtn);
    run.Tap(kAdBtn);
    EXPECT_EQ(UserInfo::GetInstance().Coin(), 100000.0f);
    EXPECT_EQ(videoRequests, 0);
    EXPECT_EQ(run.Slots(), (std::array<int, 3>{1, 2, 4}));
    // Two refused taps still make two sounds, one click each, and nothing else is recorded.
    EXPECT_EQ(static_cast<engine::RecordingAudioDevice&>(run.runtime.Audio()).PlayedClips().size(), 2u);
    // The pressed face's highlight still shows briefly.
    MainUICtrl::Instance().MoneyBlockBtn().Click();
    EXPECT_TRUE(run.Ui(std::string(kMoneyBtn) + "/Disable/click")->ActiveSelf());
}

TEST(HudSceneTest, VideoButtonFollowsBothListeners) {
    HudRun run;
    RewardVideoAvailability& videos = RewardVideoAvailability::GetInstance();
    run.Start();
    GameBaseBtn& ad = MainUICtrl::Instance().AdBlockBtn();
    GameModelManager& board = GameModelManager::Instance();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool enabled;
    };
    // The steps build on each other and cannot be reordered. Enabled means a video is ready and a
    // slot is free: filled slots run 0, 0, 3, 2, 2, 3, 3 and readiness runs no, yes, yes, yes, no,
    // no, yes, so only the second and fourth steps enable the button.
    const Step steps[] = {
        {"no video at start", [] {}, false},
        {"a video becomes ready, slots free", [&] { videos.SetReady(true); }, true},
        {"the slots fill up",
         [&] {
             for (int i = 0; i < 3; ++i) board.ClickNotMoneyAddBlock(1);
         },
         false},
        {"a block leaves its slot for the board", [&] { board.RemoveNotMapBlock(0, true, true); }, true},
        {"the video goes away", [&] { videos.SetReady(false); }, false},
        {"the slot fills while no video", [&] { board.ClickNotMoneyAddBlock(2); }, false},
        {"a video while slots are full", [&] { videos.SetReady(true); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // No frame is stepped after the change, so the listeners have to update the button within
        // the call that notifies them.
        EXPECT_EQ(ad.Enable(), s.enabled);
        // Its video marks follow the readiness whatever the slots.
        EXPECT_EQ(run.Ui(std::string(kAdBtn) + "/AdIcon")->ActiveSelf(), videos.IsReady());
        EXPECT_EQ(run.Ui(std::string(kAdBtn) + "/LoadingIcon")->ActiveSelf(), !videos.IsReady());
    }
}

TEST(HudSceneTest, VideoButtonRequestsEvenOnItsDisabledFaceAndGrantsOnlyOnReward) {
    HudRun run;
    std::vector<RewardVideoCall> pending;
    // The calls are kept instead of answered, so the test decides when each video ends and whether
    // it earned the reward.
    GameZone::SetRewardVideoHandler([&](RewardVideoCall call) { pending.push_back(std::move(call)); });
    run.Start();
    // Here the slots are free and only the video is missing. That still lets a tap through to the
    // request, unlike full slots, which stop it.
    ASSERT_FALSE(MainUICtrl::Instance().AdBlockBtn().Enable());
    run.Tap(kAdBtn);
    ASSERT_EQ(pending.size(), 1u);
    pending[0](false);
    EXPECT_EQ(run.FilledSlots(), 0);
    // A video that ended without a reward must not block the button: the next tap has to make a
    // second request.
    run.Tap(kAdBtn);
    ASSERT_EQ(pending.size(), 2u);
    pending[1](true);
    EXPECT_EQ(run.Slots(), (std::array<int, 3>{1, -1, -1}));
}

TEST(HudSceneTest, ToolButtonsDoNothingButClickWhileTheGateIsClosed) {
    HudRun run(HudOptions{.coin = 1000, .boughtBlocks = 2});
    run.Start();
    // With 1000 coins, a $100 price and free slots, the closed gate is the only thing that can
    // stop the purchase.
    GameZone::SetCanAction(false);
    run.Tap(kMoneyBtn);
    EXPECT_EQ(run.FilledSlots(), 0);
    EXPECT_EQ(UserInfo::GetInstance().Coin(), 1000.0f);
    // Comparing the whole list proves that the refused tap played the click exactly once and no
    // purchase sound besides.
    EXPECT_EQ(static_cast<engine::RecordingAudioDevice&>(run.runtime.Audio()).PlayedClips(),
              std::vector<std::string>{std::string(SoundManager::Sound_UIBtnClick)});
    // The settings button is a plain button: it still clicks (the dialog itself lands separately).
    run.Tap("Main/LeftTop/SettintsBtn");
    EXPECT_EQ(static_cast<engine::RecordingAudioDevice&>(run.runtime.Audio()).PlayedClips().size(), 2u);
}

TEST(HudSceneTest, RankReports) {
    HudRun run;
    run.Start();
    // Stands in for the leaderboard side: the test itself reports when the data is complete and
    // which position the player holds.
    HudRun::FakeRankData& links = run.Links();
    engine::SceneObject* up = run.Ui(std::string(kBadge) + "/Up");
    engine::SceneObject* down = run.Ui(std::string(kBadge) + "/Down");
    engine::Text* rank = run.UiText(std::string(kBadge) + "/Rank");

    links.SetRankDataCompleted(true);
    EXPECT_TRUE(run.Ui(kBadge)->ActiveSelf());

    // The first known rank: text only. Position 0 is "#1".
    links.ReportRank(MainUICtrl::RANK_Init, 0);
    // Positions count from 0 and the badge shows position + 1, so 0, 4 and 2 read "#1", "#5" and
    // "#3".
    EXPECT_EQ(rank->text, "#1");
    EXPECT_FALSE(up->ActiveSelf());
    EXPECT_FALSE(down->ActiveSelf());

    // Worse: the down arrow at once, and it hides itself when its clip ends.
    links.ReportRank(MainUICtrl::RANK_Down, 4);
    EXPECT_EQ(rank->text, "#5");
    EXPECT_TRUE(down->ActiveSelf());
    // At 60 frames a second 80 frames are about 1.3 s, long enough for the arrow's clip to end.
    run.runtime.StepFrames(80);
    EXPECT_FALSE(down->ActiveSelf());

    // Better: nothing while the leaderboard icon flies (1 s), then the up arrow and the new rank.
    links.ReportRank(MainUICtrl::RANK_Upper, 2);
    // 55 frames are about 0.92 s, just short of the icon's 1 s flight, so the old rank must still
    // stand; the 10 frames after that bring it to about 1.08 s, just past it.
    run.runtime.StepFrames(55);
    EXPECT_EQ(rank->text, "#5");
    EXPECT_FALSE(up->ActiveSelf());
    run.runtime.StepFrames(10);
    EXPECT_EQ(rank->text, "#3");
    EXPECT_TRUE(up->ActiveSelf());
    run.runtime.StepFrames(80);
    EXPECT_FALSE(up->ActiveSelf());
}

TEST(HudSceneTest, BadgeOpensOnlyWhileDataIsCompleteAndRunsItsOneShotOnce) {
    HudRun run;
    run.Start();
    MainUICtrl& hud = MainUICtrl::Instance();
    int calls = 0;
    hud.ChampionesClickCall = [&] { ++calls; };
    run.Links().SetRankDataCompleted(true);
    run.Links().SetRankDataCompleted(false);
    // A later "not complete" leaves the badge up but refuses the click.
    EXPECT_TRUE(run.Ui(kBadge)->ActiveSelf());
    run.Tap(kBadge);
    EXPECT_EQ(calls, 0);
    run.Links().SetRankDataCompleted(true);
    // The first tap runs the callback and empties it, so the second finds nothing to call and the
    // count stays at 1.
    run.Tap(kBadge);
    run.Tap(kBadge);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hud.ChampionesClickCall);
}

TEST(HudSceneTest, LayoutAdaptsToTheScreenHeight) {
    struct Case {
        engine::Vector2 screen;
        float multiple, value;
    };
    // The multiple is the screen's height-to-width ratio over that of 1080 x 1920: (2340 / 1080) /
    // (1920 / 1080) = 1.21875. The value is halfway between 1 and the multiple: (1 + 1.21875) / 2
    // = 1.109375. Only the ratio counts, so 540 x 960 gives 1 and 720 x 1560 matches 1080 x 2340.
    const Case cases[] = {
        {{1080, 1920}, 1.0f, 1.0f},
        {{540, 960}, 1.0f, 1.0f},
        {{1080, 2340}, 1.21875f, 1.109375f},
        {{720, 1560}, 1.21875f, 1.109375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.y);
        HudRun run(HudOptions{.screen = c.screen});
        // These positions and the width must be read before Start(), which moves and resizes the
        // row; they are the base for the expected values below.
        const engine::Vector3 row0 = run.Ui("Main/Middle/ToolBtns")->LocalPosition();
        const engine::Vector3 robot0 = run.Ui("Main/RobotFingerBtn")->LocalPosition();
        const float w = run.Ui(kUpBtn)->GetComponent<engine::RectTransform>()->Size().x;
        const float upX = run.Ui(kUpBtn)->LocalPosition().x, adX = run.Ui(kAdBtn)->LocalPosition().x,
                    moneyX = run.Ui(kMoneyBtn)->LocalPosition().x;
        run.Start();
        MainUICtrl& hud = MainUICtrl::Instance();
        EXPECT_NEAR(hud.ScaleHeightMultiple(), c.multiple, 1e-5f);
        EXPECT_NEAR(hud.ScaleHeightValue(), c.value, 1e-5f);
        EXPECT_NEAR(run.Ui("Main/Middle/ToolBtns")->LocalPosition().y, row0.y * c.multiple, 1e-3f);
        EXPECT_EQ(run.Ui("Main/Middle/ToolBtns")->LocalPosition().x, row0.x);
        EXPECT_NEAR(run.Ui("Main/RobotFingerBtn")->LocalPosition().y, robot0.y * c.multiple, 1e-3f);
        // How much wider one button becomes. A width of 200 at 1.109375 gives 21.875, so the
        // upgrades button moves 43.75 to the left, the money button 21.875 to the right, and the
        // ad button stays.
        const float d = w * c.value - w;
        EXPECT_NEAR(run.Ui(kUpBtn)->LocalPosition().x, upX - 2 * d, 1e-3f);
        EXPECT_NEAR(run.Ui(kAdBtn)->LocalPosition().x, adX, 1e-3f);
        EXPECT_NEAR(run.Ui(kMoneyBtn)->LocalPosition().x, moneyX + d, 1e-3f);
        for (const char* b : {kUpBtn, kAdBtn, kMoneyBtn})
            EXPECT_NEAR(run.Ui(b)->GetComponent<engine::RectTransform>()->Size().x, w * c.value, 1e-3f) << b;
        // Everything of the tool row stays on the screen.
        for (const char* b : {kUpBtn, kMoneyBtn}) {
            // These two buttons are the ones pushed outwards, so they would be the first to leave
            // the screen.
            engine::Rect r = run.Ui(b)->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_GE(r.x, 0.0f) << b;
            EXPECT_LE(r.x + r.width, c.screen.x) << b;
            EXPECT_GE(r.y, 0.0f) << b;
        }
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(HudSceneTest, ToolAndSettingsButtonsOpenTheirDialogsWhichHoldTheGate) {
    // Coins and free slots allow a purchase throughout, so a buy that fails below fails because of
    // the open dialog.
    test::HudRun run(test::HudOptions{.coin = 1000, .boughtBlocks = 2});
    run.Start();
    struct Case {
        const char* button;
        const char* dialog;
        const char* close;
    };
    const Case cases[] = {
        {kUpBtn, "Pop/PopTools", "Pop/PopTools/Middle/CloseBtn"},
        {"Main/LeftTop/SettintsBtn", "Pop/Setting", "Pop/Setting/CloseBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_FALSE(run.Ui(c.dialog)->ActiveSelf());
        run.Tap(c.button);
        EXPECT_TRUE(run.Ui(c.dialog)->ActiveSelf());
        EXPECT_FALSE(GameZone::CanAction());
        // While it is open the buy button is out of reach, and its click alone buys nothing.
        run.Tap(kMoneyBtn);
        // Click() goes straight to the button, past the dialog lying over it, so here the closed
        // gate has to refuse the purchase.
        MainUICtrl::Instance().MoneyBlockBtn().Click();
        EXPECT_EQ(run.FilledSlots(), 0);
        run.Tap(c.close);
        EXPECT_FALSE(run.Ui(c.dialog)->ActiveSelf());
        EXPECT_TRUE(GameZone::CanAction());
    }
    // The same tap buys once both dialogs are closed, which proves that the refusals above came
    // from the dialogs and did not outlast them.
    run.Tap(kMoneyBtn);
    EXPECT_EQ(run.FilledSlots(), 1);
}

}  // namespace
}  // namespace game
