// What the driver wires between the player state, the board and the robot finger: the pulse
// follows the speed upgrade, the income upgrade reaches the board's payout, and only a rewarded
// robot-finger video starts the booster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/RobotFingerManager.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using game::RobotFingerManager;

// A value-1 block stands on the inlet (0, 0) and so earns.
constexpr const char* kOneOnInlet =
    "pref text mapblockskey [1]\n"
    "pref text mapblocksposx [0]\n"
    "pref text mapblocksposy [0]\n";

// The frames (counted from the call) in which a pulse starts: the pulse clears the driver's
// completed flag at once and its press sets it again well before the next pulse.
std::vector<int> PulseStarts(engine::Runtime& runtime, game::MyTest& driver, int frames) {
    std::vector<int> starts;
    bool completed = driver.isAutoClickCompleted;
    for (int frame = 1; frame <= frames; ++frame) {
        runtime.Step();
        if (completed && !driver.isAutoClickCompleted) starts.push_back(frame);
        completed = driver.isAutoClickCompleted;
    }
    return starts;
}

std::vector<int> Gaps(const std::vector<int>& starts) {
    std::vector<int> gaps;
    for (std::size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
    return gaps;
}

TEST_F(GamePlayTest, ThePulsePeriodFollowsTheSpeedUpgrade) {
    struct Case {
        int bought;
        int period;  // frames from one pulse to the next
    };
    for (Case c : {Case{0, 75}, Case{1, 64}, Case{7, 39}}) {
        store.reset();
        Boot(std::string(kOneOnInlet) + "pref int autoclickspeedbuycount " + std::to_string(c.bought) + "\n");
        std::vector<int> gaps = Gaps(PulseStarts(Runtime(), Driver(), 4 * c.period + 1));
        EXPECT_EQ(gaps, std::vector<int>(3, c.period)) << c.bought << " bought";
        session.reset();
    }
}

TEST_F(GamePlayTest, BuyingTheSpeedUpgradeInTheRunShortensTheFollowingPulses) {
    Boot(kOneOnInlet);
    std::vector<int> starts = PulseStarts(Runtime(), Driver(), 160);
    ASSERT_EQ(Gaps(starts), std::vector<int>{75});
    User().AutoClickSpeedBuyCountAdd();  // one upgrade: 64 frames
    std::vector<int> after = PulseStarts(Runtime(), Driver(), 200);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(Gaps(after), std::vector<int>(after.size() - 1, 64));
}

TEST_F(GamePlayTest, TheIncomeUpgradeReachesTheBoardsPayout) {
    Boot(kOneOnInlet);
    Driver().StopAutoClick();  // only the taps pay
    double before = User().Coin();
    User().BlockMoneyMoreAddChange();  // +0.1 on every earning block
    Play("tap cell 0 0\nwait 60\n");
    EXPECT_NEAR(User().Coin() - before, 1.1, 1e-4) << "a value-1 block with one income upgrade";
    User().BlockMoneyMoreAddChange();
    before = User().Coin();
    Play("tap cell 0 0\nwait 60\n");
    EXPECT_NEAR(User().Coin() - before, 1.2, 1e-4);
}

TEST_F(GamePlayTest, OnlyARewardedRobotFingerVideoStartsTheBooster) {
    Boot(kOneOnInlet);
    RobotFingerManager& finger = RobotFingerManager::Instance();
    ASSERT_EQ(finger.Get(), 45);

    Play("ad skip\nwait 1\n");
    finger.ClickRobotFinger();
    Step(30);
    EXPECT_FALSE(finger.isRoboting) << "a skipped video grants nothing";
    EXPECT_TRUE(Driver().isAutoClick);
    EXPECT_EQ(finger.Get(), 45) << "nor uses up the duration";

    Play("ad reward\nwait 1\n");
    finger.ClickRobotFinger();
    Step(30);
    EXPECT_TRUE(finger.isRoboting);
    EXPECT_FALSE(Driver().isAutoClick);
    EXPECT_EQ(finger.Get(), 60);
}

}  // namespace
}  // namespace quorbital
