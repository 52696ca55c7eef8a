// The driver on the real scene: taps, long presses, drags, drops, merges, clicks and the pulse.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameMergeAfterManager.h"
#include "game/core/KeysHelper.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using game::GameZone;

// A value-1 block stands on the inlet (0, 0) and so earns; a value-4 block waits in slot 0.
constexpr const char* kOneOnInletFourWaiting =
    "pref text mapblockskey [1]\n"
    "pref text mapblocksposx [0]\n"
    "pref text mapblocksposy [0]\n"
    "pref text notmapblockskey [4,-1,-1]\n";

TEST_F(GamePlayTest, TapUnderLongPressPaysOnceAndMovesNothing) {
    Boot(kOneOnInletFourWaiting);
    // The press, the hold and the waits run for about 100 frames. The automatic pulse comes every
    // 75 frames, so with it on a second payout could land before the coins are compared.
    Driver().StopAutoClick();  // only the tap pays here
    float coins = User().Coin();
    // The pointer is down for about 10 frames, short of the 18 that make 0.3 s, so this counts as
    // a tap. The 90 frames after the release give the payout time to arrive.
    Play("press cell 0 0\nwait 10\nrelease\nwait 90\n");
    EXPECT_FLOAT_EQ(User().Coin(), coins + 1) << "one payout of the value-1 block";
    ASSERT_EQ(Model().BoardBlocks().size(), 1u);
    EXPECT_EQ(Model().BoardBlocks()[0]->mapPos, (engine::Vector2{0, 0}));
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, -1, -1}));
}

TEST_F(GamePlayTest, LongPressLiftsAndReleaseInPlacePutsBack) {
    Boot(kOneOnInletFourWaiting);
    // 0.3 s is 18 frames at 60 a second, so waiting 19 goes just past the moment of the lift.
    Play("press slot 0\nwait 19\n");
    EXPECT_TRUE(Driver().isLongPress) << "0.3 s of holding lifts the block";
    EXPECT_EQ(Slots()[0], -1) << "a lifted block leaves its slot";
    // Boot seeded this key with a 4, so its absence shows that the slots are saved at the lift and
    // not only at the drop.
    EXPECT_TRUE(Runtime().Store().GetString(game::KeysHelper::KEY_NotMapBlocksKey).find("4") ==
                std::string::npos);
    Play("release\n");
    EXPECT_FALSE(GameZone::CanAction()) << "input waits for the 0.1 s move";
    // The move back takes 0.1 s, about 6 frames, so 10 are enough for input to open again.
    Play("wait 10\n");
    EXPECT_TRUE(GameZone::CanAction());
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, -1, -1})) << "dropped on its own former slot, it is back there";
}

TEST_F(GamePlayTest, DragFromBoardToEqualWaitingBlockMergesAndSaves) {
    // Equal values merge into their sum: the 4 from cell (2, 0) dropped on the 4 in slot 1 leaves
    // an 8 there and nothing on the board.
    Boot(
        "pref text mapblockskey [4]\npref text mapblocksposx [2]\npref text mapblocksposy [0]\n"
        "pref text notmapblockskey [-1,4,-1]\n");
    int merges = 0;
    game::GameMergeAfterManager::Instance().OnMergeBlockCall = [&] { ++merges; };
    Play("drag cell 2 0 slot 1\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 8, -1}));
    EXPECT_TRUE(Model().BoardBlocks().empty());
    EXPECT_EQ(Runtime().Store().GetString(game::KeysHelper::KEY_NotMapBlocksKey), "[-1,8,-1]");
    EXPECT_EQ(Runtime().Store().GetString(game::KeysHelper::KEY_MapBlocksKey), "[]")
        << "the board is saved too";
    EXPECT_EQ(User().UserMergeMax(), 8) << "the merge check saw the 8";
    EXPECT_TRUE(GameZone::CanAction());
}

TEST_F(GamePlayTest, TopValueNeverMerges) {
    // Two equal blocks would normally merge, but 4096 is the top value, so the dragged one must
    // return to slot 0.
    Boot("pref text notmapblockskey [4096,4096,-1]\n");
    Play("drag slot 0 slot 1\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{4096, 4096, -1})) << "put back, not merged";
}

TEST_F(GamePlayTest, DragFromSlotToOpenCellPlacesAndEarns) {
    Boot("pref text notmapblockskey [2,-1,-1]\n");
    Play("drag slot 0 cell 0 0\n");
    ASSERT_EQ(Model().BoardBlocks().size(), 1u);
    EXPECT_EQ(Model().BoardBlocks()[0]->mapPos, (engine::Vector2{0, 0}));
    EXPECT_EQ(Model().EarningBlocks().size(), 1u);
    EXPECT_EQ(Slots()[0], -1);
}

TEST_F(GamePlayTest, AutomaticPulseEvery75FramesAlsoWhileInputIsBlocked) {
    Boot(kOneOnInletFourWaiting);
    // The 134 frames stepped below lie between the first pulse at 75 and the second at 150, so
    // exactly one payout can have landed.
    float coins = User().Coin();
    // One pulse at frame 75 of the driver; its payout lands when the pipe animation ends.
    Step(74 + 60);
    EXPECT_FLOAT_EQ(User().Coin(), coins + 1);
    GameZone::SetCanAction(false);  // a dialog is open
    // This runs from frame 134 to 209. The pulse at 150 falls inside with 59 frames for its payout
    // to land, and the next one at 225 stays outside.
    Step(75);
    EXPECT_FLOAT_EQ(User().Coin(), coins + 2);
}

TEST_F(GamePlayTest, ExpansionClickNeedsARowToBuyAndTheCoins) {
    struct Case {
        const char* prefs;
        int lineAfter;
    };
    const Case cases[] = {
        {"pref int gamelines 7\npref float coin 1e9\n", 7},      // no row left to buy
        {"pref int gamelines 5\npref float coin 4999999\n", 5},  // one coin short
        {"pref int gamelines 5\npref float coin 5000000\n", 6},  // exactly the price
    };
    for (const Case& c : cases) {
        Boot(c.prefs);
        engine::SceneObject* sign = Runtime().GetWorld().Find("/model_game/map_more_bg");
        ASSERT_NE(sign, nullptr);
        // A hidden sign cannot be tapped, so the tap is skipped then. The row checks below run
        // either way.
        if (sign->ActiveInHierarchy()) {
            // Tap the middle of the sign's collider (its pivot sits below the surface).
            auto* box = sign->GetComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            // The collider's center is local to the sign. It goes to world space first and then to
            // screen pixels, the unit that the tap screen command takes.
            engine::Vector3 at =
                Runtime().GetPhysics().MainCamera()->WorldToScreenPoint(sign->TransformPoint(box->center));
            Play("tap screen " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 2\n");
        }
        EXPECT_EQ(User().GameLine(), c.lineAfter) << c.prefs;
        EXPECT_EQ(Model().TopRow(), c.lineAfter) << c.prefs;
        // Ends this game before the next pass boots another. The sign pointer dies with it, which
        // is why each pass looks the sign up again.
        session.reset();
    }
}

TEST_F(GamePlayTest, PressWhileBlockedIsIgnoredUntilLifted) {
    Boot(kOneOnInletFourWaiting);
    Driver().StopAutoClick();
    GameZone::SetCanAction(false);
    Play("press slot 0\nwait 5\n");
    GameZone::SetCanAction(true);  // input opens again while the pointer is still down
    // 30 frames is well over the 18 that a lift needs, and cell (3, 0) is open. If the press had
    // been taken up late, the block would now be lifted and dropped there, leaving slot 0 empty.
    Play("wait 30\nmove cell 3 0\nwait 5\nrelease\nwait 10\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, -1, -1})) << "that press never lifted or moved the block";
    EXPECT_FALSE(Driver().isLongPress);
}

TEST_F(GamePlayTest, BlockLiftedWhenADialogBlocksInputGoesBack) {
    Boot(kOneOnInletFourWaiting);
    // 25 frames are enough to lift the block, and the move then carries it away from its slot, so
    // the way back is a real one.
    Play("press slot 0\nwait 25\nmove cell 3 0\nwait 2\n");
    ASSERT_TRUE(Driver().HoldingLiftedBlock());
    GameZone::SetCanAction(false);  // a dialog opens by itself
    Play("wait 12\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, -1, -1})) << "the block is back in its slot, not lost";
    // The end of a block's move normally opens input again, as after a plain release. Here it must
    // not, since the dialog was the one to block it.
    EXPECT_FALSE(GameZone::CanAction()) << "the dialog keeps input blocked";
    // Input is opened before the release, so the release is not ignored merely because input is
    // blocked.
    GameZone::SetCanAction(true);
    Play("release\nwait 10\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, -1, -1})) << "the late release does nothing";
}

}  // namespace
}  // namespace quorbital
