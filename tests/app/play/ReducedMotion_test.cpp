// The reduced-motion switch in a whole game: the offline earnings are collected and reach the
// counter either way, but with the switch on no coin icon flies there, and a tap's earning blocks
// and "$" pop-ups keep still.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/SceneObject.h"
#include "game/ui/MainUICtrl.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class ReducedMotionTest : public GamePlayTest {
protected:
    // Coin icons on their way: under the effects' root or its coin target, and shown.
    int FlyingCoins() {
        engine::SceneObject* max = Runtime().GetWorld().Find("/UICanvas/MainUI/Max");
        EXPECT_NE(max, nullptr);
        if (!max) return 0;
        int n = 0;
        for (engine::SceneObject* child : max->Children()) {
            const std::string& name = child->Name();
            if (name == "MoneyParent") {
                for (engine::SceneObject* icon : child->Children()) n += icon->ActiveSelf() ? 1 : 0;
            } else if (name != "ChampionsParent" && name != "Pool") {
                n += child->ActiveSelf() ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(ReducedMotionTest, OfflineCoinsArriveAndFlyOnlyWithMotion) {
    struct Case {
        const char* reduce;
        bool flies;
    };
    const Case cases[] = {{"0", true}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reducemotion ") + c.reduce);
        // Away for 7,168 seconds at 200 coins an hour: 398 coins (the stamp is a 32-bit float, so
        // both times are multiples of 128 seconds).
        nowMs = (1766620800LL + 7168) * 1000;
        Boot(std::string("pref int reducemotion ") + c.reduce + R"(
pref float offlinetimestamp 1766620800
pref int offlineearningbuycount 1
pref float coin 5
wait 240
)");
        engine::SceneObject* dialog = Runtime().GetWorld().Find("/UICanvas/Pop/OfflineEarn");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->ActiveInHierarchy()) << "the offline earnings are offered";
        // The plain button takes presses two seconds after the dialog opens.
        Play("wait 130\ntap ui Pop/OfflineEarn/CancelBtn\n");
        EXPECT_FALSE(dialog->ActiveInHierarchy());
        EXPECT_EQ(User().Coin(), 403.0) << "the coins are on the counter at once";
        int mostInFlight = 0;
        for (int frame = 0; frame < 90; ++frame) {
            mostInFlight = std::max(mostInFlight, FlyingCoins());
            Step(1);
        }
        EXPECT_EQ(mostInFlight > 0, c.flies) << mostInFlight << " coins in flight at most";
        EXPECT_EQ(FlyingCoins(), 0) << "every coin has landed";
        EXPECT_EQ(User().Coin(), 403.0);
        session.reset();
    }
}

TEST_F(ReducedMotionTest, TappedBlocksPopUpsAndRankMarksKeepStill) {
    struct Case {
        const char* reduce;
        bool moves;
    };
    const Case cases[] = {{"0", true}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reducemotion ") + c.reduce);
        Boot(std::string("pref int reducemotion ") + c.reduce + R"(
pref text mapblockskey [4]
pref text mapblocksposx [0]
pref text mapblocksposy [0]
wait 5
tap cell 0 0
)");
        engine::SceneObject* earning = Model().EarningBlocksObject();
        engine::SceneObject* popUps = Runtime().GetWorld().Find("/GameCanvas/MoneyUI");
        ASSERT_NE(earning, nullptr);
        ASSERT_NE(popUps, nullptr);
        float lowestBlock = 0, popUpLow = 1e9f, popUpHigh = -1e9f;
        int popUpsSeen = 0;
        for (int frame = 0; frame < 60; ++frame) {
            lowestBlock = std::min(lowestBlock, earning->LocalPosition().z);
            for (engine::SceneObject* p : popUps->Children()) {
                if (!p->ActiveSelf()) continue;
                ++popUpsSeen;
                popUpLow = std::min(popUpLow, p->LocalPosition().z);
                popUpHigh = std::max(popUpHigh, p->LocalPosition().z);
            }
            Step(1);
        }
        EXPECT_GT(popUpsSeen, 0) << "the tap shows its pop-up either way";
        EXPECT_EQ(lowestBlock < 0, c.moves) << "the earning blocks press down to " << lowestBlock;
        EXPECT_EQ(popUpHigh - popUpLow > 1, c.moves)
            << "the pop-up goes from " << popUpHigh << " to " << popUpLow;

        // A better rank: the arrow pops up with a bounce, or stands still at its size.
        engine::SceneObject* arrow = Runtime().GetWorld().Find("/UICanvas/MainUI/RightTop/ChampionsBtn/Up");
        ASSERT_NE(arrow, nullptr);
        game::MainUICtrl::Instance().ChampionsDataStateCall(true);
        game::MainUICtrl::Instance().ChampionsRankChangeCall(game::MainUICtrl::RANK_Upper, 4);
        bool shown = false, bounced = false;
        for (int frame = 0; frame < 120; ++frame) {
            Step(1);
            if (!arrow->ActiveInHierarchy()) continue;
            shown = true;
            const engine::Vector3 s = arrow->LocalScale();
            bounced = bounced || s.x != 1.0f || s.y != 1.0f;
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(bounced, c.moves);
        Step(60);
        EXPECT_FALSE(arrow->ActiveInHierarchy()) << "the arrow goes once its time is up";
        session.reset();
    }
}

}  // namespace
}  // namespace quorbital
