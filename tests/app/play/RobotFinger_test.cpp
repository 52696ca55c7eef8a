/*
 * Checks that the robot finger taps by itself for a set time in place of the automatic pulse, and
 * that each use makes the next one longer. The first two tests run the finger inside a booted game
 * and step its frames. The last needs only a bare runtime, because it follows the stored duration:
 * a use raises it and the check for a new day lowers it again.
 */
#include <gtest/gtest.h>

#include "game/play/RobotFingerManager.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using game::RobotFingerManager;

TEST_F(GamePlayTest, RobotFingerTapsEverySixthFrameForItsDuration) {
    Boot("pref text mapblockskey [1]\npref text mapblocksposx [0]\npref text mapblocksposy [0]\n");
    RobotFingerManager& finger = RobotFingerManager::Instance();
    int payouts = 0;
    float lastTotal = User().TotalCoin();
    User().RegisterTotalCoinChange([&](float total) {
        if (total != lastTotal) ++payouts;
        lastTotal = total;
    });
    float before = User().TotalCoin();
    payouts = 0;

    Play("call robot-finger\n");
    EXPECT_TRUE(finger.isRoboting);
    EXPECT_FALSE(Driver().isAutoClick) << "the finger replaces the pulse";
    EXPECT_EQ(finger.Get(), 60) << "the next use lasts 15 s longer";
    // 45 s at 60 frames a second are 2700 frames, and 60 more let the last payouts land.
    Step(45 * 60 + 60);  // the run and the last pipes
    EXPECT_FALSE(finger.isRoboting);
    EXPECT_TRUE(Driver().isAutoClick);
    // A tap on the start frame and on every sixth frame up to the one that reaches 0: 1 + 2700 / 6.
    float earned = User().TotalCoin() - before;
    // The count comes to 451, and each tap pays 1. The bounds leave one payout of slack on either
    // side.
    EXPECT_GE(earned, 450);
    EXPECT_LE(earned, 452);
}

TEST_F(GamePlayTest, RobotFingerCountdownStartsAtItsDuration) {
    Boot();
    RobotFingerManager& finger = RobotFingerManager::Instance();
    finger.RobotStart(45);
    EXPECT_EQ(finger.timeDowningInt, 45);
    // One frame takes the time left below 45, so the whole number is already 44.
    Step(1);
    EXPECT_EQ(finger.timeDowningInt, 44);
}

TEST(RobotFingerRules, NewDayBringsTheDurationBack) {
    struct Case {
        int stored, after;
    };
    // A new day goes back to 45 from anything below 90, and to 90 from there on: 75 becomes 45,
    // but 105 becomes 90.
    for (Case c : {Case{45, 45}, Case{60, 45}, Case{75, 45}, Case{90, 90}, Case{105, 90}}) {
        engine::Runtime runtime;
        RobotFingerManager& finger = RobotFingerManager::Instance();
        finger.Set(c.stored);
        finger.NewDayCheck();
        EXPECT_EQ(finger.Get(), c.after) << c.stored;
    }
    engine::Runtime runtime;
    RobotFingerManager& finger = RobotFingerManager::Instance();
    // Each use adds 15 s, so the values passed in are 45, 60 and 75, and 90 is left for the next
    // use.
    for (int use = 0; use < 3; ++use) finger.OnUseRobotFinger(finger.Get());
    EXPECT_EQ(finger.Get(), 90) << "uses at 45, 60 and 75";
    EXPECT_EQ(RobotFingerManager::ButtonLabel(60), "FOR 60 SEC");
}

}  // namespace
}  // namespace quorbital
