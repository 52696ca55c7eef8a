// Board bookkeeping: open cells, placement checks, the two timings of a placement, the waiting
// slots, restoring a saved board.

#include <algorithm>
#include <string>

#include "BoardFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/KeysHelper.h"

namespace game::testing {
namespace {

using engine::Vector2;

// Checks the board model's own records against the scene objects and the saved data. A placed
// block goes into the board list at once, but it covers cells, earns and is saved only when it
// lands. Waiting blocks live in three slots with their own stored list and a callback that tells
// whether a slot is free. The restore tests write saved data between loading and starting the
// board, because the start is what reads it.
class BoardModelTest : public BoardFixture {};

// The rebuild matters for cells in the middle: the unlock puts (2,1), (3,1) and (4,1) in front of
// (0,2), which moves from index 9 to index 12 instead of staying ahead of the new cells.
TEST_F(BoardModelTest, OpenCellsGoRowByRowAndAnUnlockRebuildsThemInThatOrder) {
    EXPECT_EQ(
        Board().OpenCells(),
        Cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
    Unlock("Lock_4");
    EXPECT_EQ(Board().OpenCells(), Cells({{0, 0},
                                          {1, 0},
                                          {2, 0},
                                          {3, 0},
                                          {4, 0},
                                          {5, 0},
                                          {6, 0},
                                          {0, 1},
                                          {1, 1},
                                          {2, 1},
                                          {3, 1},
                                          {4, 1},
                                          {0, 2},
                                          {1, 2},
                                          {2, 2},
                                          {3, 2},
                                          {4, 2}}));
    // The cells of the lock are shown now, the others stay hidden.
    EXPECT_TRUE(Board().SlotsCtrl().SlotGo({3, 2})->ActiveSelf());
    // Cell (5,1) lies under Lock_0, which is still closed.
    EXPECT_FALSE(Board().SlotsCtrl().SlotGo({5, 1})->ActiveSelf());
    EXPECT_FALSE(Find("/model_game/map_lock/Lock_4")->ActiveSelf());
    EXPECT_TRUE(Find("/model_game/map_lock/Lock_0")->ActiveSelf());
}

TEST_F(BoardModelTest, CanPlaceNeedsEveryCoveredCellOpenAndFree) {
    // This block takes (1,0), which the case of the 2 on (0,0) runs into with its second cell.
    Place(1, 1, 0);
    struct Case {
        int value;
        Vector2 base;
        bool expected;
        const char* why;
    } cases[] = {
        {8, {5, 0}, false, "the 8 also covers (5, 1), under Lock_0"},
        {8, {2, 0}, false, "the 8 also covers (2, 1), under Lock_4"},
        {8, {0, 1}, true, "(0, 1), (0, 2) and (1, 1) are open and free"},
        {2, {6, 0}, false, "the second cell (7, 0) is off the board"},
        {1, {6, 0}, true, "a single cell in the last column"},
        {2, {0, 0}, false, "(1, 0) is taken"},
        {1, {0, 2}, true, "an open cell of the left column"},
        {1, {0, 3}, false, "row 3 of the left column is under Lock_1"},
        {1, {0, 6}, false, "row 6 is not on the board yet"},
        {3, {0, 0}, false, "3 is not a block value"},
        {4096, {2, 0}, false, "(4, 1) is under Lock_4"},
    };
    for (const Case& c : cases) EXPECT_EQ(Board().CanPlace(c.value, c.base), c.expected) << c.why;
    // Opening a lock frees only its own cells: (2,3) and (4,5) can be used now, while the left
    // column stays closed from row 3.
    Unlock("Lock_3");
    EXPECT_TRUE(Board().CanPlace(1, {2, 3}));
    EXPECT_TRUE(Board().CanPlace(1, {4, 5}));
    EXPECT_FALSE(Board().CanPlace(1, {0, 3}));  // Lock_1 is still closed
    EXPECT_FALSE(Board().SlotsCtrl().SlotGo({1, 5})->ActiveSelf());
}

// The board list and the covered cells change at different times, so code that runs during a move
// must not take one for the other.
TEST_F(BoardModelTest, AMovingBlockIsOnTheBoardButItsCellsAreFreeUntilItLands) {
    engine::SceneObject* block = Board().CreateBlock(2);
    int calls = 0;
    Board().SetMapBlock(2, block, {0, 0}, true, 0.1f, [&] { ++calls; });
    ASSERT_EQ(Board().BoardBlocks().size(), 1u);
    EXPECT_TRUE(Board().CoveredCells().empty());
    // Cell (1,0) will be the second cell of the moving 2, but it counts as free until the landing.
    EXPECT_TRUE(Board().CanPlace(1, {1, 0}));
    EXPECT_EQ(User().MapBlocksKey().size(), 0u);
    // Three frames are 0.05 s, half of the move.
    runtime.StepFrames(3);
    EXPECT_TRUE(Board().CoveredCells().empty());
    runtime.StepFrames(4);  // 0.1 s at 60 frames a second has passed
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Board().CoveredCells(), Cells({{0, 0}, {1, 0}}));
    // The 2 landed on (0,0), the inlet's cell, so it earns at once.
    EXPECT_EQ(Earning().size(), 1u);
    EXPECT_EQ(User().MapBlocksKey(), std::vector<int>{2});
    engine::Vector3 landed = Board().PlacementPosition(*GameZone::FindBlockData(2), {0, 0});
    // An earning block gets a z of its own, so the plain placement position is corrected before
    // the comparison.
    landed.z = GameModelManager::enableMoneyBlocks_Z;
    // Re-attached under the earning container, keeping its world placement.
    EXPECT_NEAR(block->LocalPosition().x, landed.x, 1e-5f);
    EXPECT_NEAR(block->LocalPosition().y, landed.y, 1e-5f);
    // The z is compared exactly, while x and y allow for rounding from the change of parent.
    EXPECT_EQ(block->LocalPosition().z, landed.z);
}

TEST_F(BoardModelTest, WaitingSlotsFillLowestFirstAndReportWhetherOneIsFree) {
    std::vector<bool> told;
    Board().RegisterNotMapCanAddBlockCall([&](bool free) { told.push_back(free); });
    // Registering reports the current state at once, so a listener needs no first query of its
    // own.
    EXPECT_EQ(told, std::vector<bool>{true});
    Board().ClickNotMoneyAddBlock(1);
    Board().ClickNotMoneyAddBlock(2);
    EXPECT_TRUE(Board().NotInMapCanAdd());
    Board().ClickNotMoneyAddBlock(4);
    EXPECT_EQ(Board().WaitingSlotValues(), (std::array<int, 3>{1, 2, 4}));
    EXPECT_FALSE(Board().NotInMapCanAdd());
    // After the report at registration there is one for each block added, and the third block
    // takes the last slot.
    EXPECT_EQ(told, (std::vector<bool>{true, true, true, false}));
    std::size_t objects = World().ObjectCount();
    Board().ClickNotMoneyAddBlock(8);  // all full: nothing is made
    EXPECT_EQ(World().ObjectCount(), objects);
    EXPECT_EQ(User().NotMapBlocksKey(), (std::vector<int>{1, 2, 4}));
    // A slot emptied in memory and in the store, its block left alive.
    engine::SceneObject* middle = Board().WaitingBlocks()[1];
    Board().RemoveNotMapBlock(1, false, false);
    EXPECT_EQ(User().NotMapBlocksKey(), (std::vector<int>{1, -1, 4}));
    // This removal sends no report, although slot 1 has become free.
    EXPECT_EQ(told.size(), 4u);
    runtime.Step();
    EXPECT_FALSE(middle->IsDestroyed());
    // The name overload answers for waiting slots: slot 1 is free, slot 0 is filled, and a name
    // that is no slot is refused.
    EXPECT_TRUE(Board().CanPlace(std::string_view("NotMapSlot_1")));
    EXPECT_FALSE(Board().CanPlace(std::string_view("NotMapSlot_0")));
    EXPECT_FALSE(Board().CanPlace(std::string_view("KeyboardSlots")));
    EXPECT_EQ(Board().GetBlockValueByNotInMapPos(2), 4);
    // An index past the last slot gives -1, the same answer as an empty slot.
    EXPECT_EQ(Board().GetBlockValueByNotInMapPos(3), -1);
    EXPECT_EQ(Board().GetNotInMapFirstTarget(), Board().WaitingBlocks()[0]);
    // The lowest free slot is now the gap at 1, between two filled ones.
    Board().ClickNotMoneyAddBlock(16);
    EXPECT_EQ(Board().WaitingSlotValues()[1], 16);
    // The block sits on its slot, turned like every placed block, in the base look.
    engine::SceneObject* slot = Find("/model_game/block_not_in_map")->Child(1);
    EXPECT_EQ(Board().WaitingBlocks()[1]->LocalPosition(), slot->LocalPosition());
    EXPECT_EQ(Board().WaitingBlocks()[1]->GetComponent<BlockInfo>()->nowMaterialType,
              GameZone::Key_ModelBaseMat);
}

// At 60 frames a second the effect ends after 180 frames. The repeat comes at frame 120; had it
// restarted the timer, the effect would still be showing at frame 180.
TEST_F(BoardModelTest, TheSlotEffectShowsForThreeSecondsAndARepeatDoesNotRestartIt) {
    engine::SceneObject* effect = Find("/model_game/block_not_in_map")->Child(0)->FindChild("CaiDai");
    EXPECT_FALSE(effect->ActiveSelf());
    Board().ClickNotMoneyAddBlock(1);
    EXPECT_TRUE(effect->ActiveSelf());
    runtime.StepFrames(120);
    Board().PlayNotMapEffect(0);  // already showing: the first timer keeps running
    runtime.StepFrames(60);
    EXPECT_FALSE(effect->ActiveSelf());
    // Once the effect has ended, a new call starts it again.
    Board().PlayNotMapEffect(0);
    EXPECT_TRUE(effect->ActiveSelf());
    Board().PlayNotMapEffect(3);  // outside the slots: nothing
}

TEST_F(BoardModelTest, WaitingBlocksCanBeMadeImpossibleToPickUpAndPossibleAgain) {
    Board().ClickNotMoneyAddBlock(16);
    Board().ClickNotMoneyAddBlock(1);
    auto enabledColliders = [&] {
        int n = 0;
        for (engine::SceneObject* go : Board().WaitingBlocks()) {
            // Only two of the three slots are filled, so the third entry is null.
            if (!go) continue;
            std::vector<engine::BoxCollider*> colliders;
            go->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
            for (auto* c : colliders) n += c->Enabled() ? 1 : 0;
        }
        return n;
    };
    // There is one collider for each covered cell: four for the 16 and one for the 1.
    EXPECT_EQ(enabledColliders(), 5);
    Board().SetNotInMapDisableDrag();
    EXPECT_EQ(enabledColliders(), 0);
    Board().SetNotInMapEnableDrag();
    EXPECT_EQ(enabledColliders(), 5);
}

TEST_F(BoardModelTest, ABoardDestroyedWithItsSceneLeavesTheModelHoldingNothing) {
    // The model outlives its scene: once the board's objects are freed it holds none of them, and
    // the calls that reach the scene find nothing to touch.
    Board().ClickNotMoneyAddBlock(1);
    ASSERT_NE(Board().WaitingBlocks()[0], nullptr);
    World().Destroy(model);
    // Destroyed objects are freed with the frame, so the pointers are checked after this step.
    runtime.Step();
    EXPECT_EQ(Board().BoardObject(), nullptr);
    EXPECT_EQ(Board().WaitingSlotsObject(), nullptr);
    EXPECT_EQ(Board().WaitingBlocks()[0], nullptr);
    EXPECT_EQ(Board().AdMaxBlockCtrl().adMaxBlockGo, nullptr);
    // From here on the calls reach for scene objects that are gone. They must return without
    // reporting an error, which the empty error list confirms below.
    Board().SetGameLine(6, false);
    Board().PlayNotMapEffect(1);
    Board().RemoveNotMapBlock(0, true, false);
    Board().AdMaxBlockCtrl().Hide();
    Board().SetAdMaxBlock(4);
    runtime.Step();
    EXPECT_TRUE(errors.empty());
    // The block templates went with the scene: a new block is refused, not copied from freed memory.
    EXPECT_EQ(Board().CreateBlock(2), nullptr);
    // The refusal adds exactly one message, so the list also shows that nothing else was reported
    // since.
    EXPECT_EQ(errors, std::vector<std::string>{"No block template for value 2"});
}

// The three stored lists run in parallel: index 0 is the 16 on (2,0) and index 1 is the 1 on
// (0,1). They must keep the same length and order for a restore to match values with cells.
TEST_F(BoardModelTest, TheBoardIsSavedAfterEveryCheckedPlacementInArrivalOrder) {
    Place(16, 2, 0);
    Place(1, 0, 1);
    EXPECT_EQ(User().MapBlocksKey(), (std::vector<int>{16, 1}));
    EXPECT_EQ(User().MapBlocksPos_X(), (std::vector<int>{2, 0}));
    EXPECT_EQ(User().MapBlocksPos_Y(), (std::vector<int>{0, 1}));
    EXPECT_EQ(runtime.Store().GetString(KeysHelper::KEY_MapBlocksKey, ""), "[16,1]");
}

class RestoreTest : public BoardFixture {
protected:
    // The base set-up is replaced, not called, because the saved data has to be in the store after
    // the board is loaded and before it starts.
    void SetUp() override {
        LoadBoard();
        engine::PreferenceStore& store = runtime.Store();
        // Read by index, the lists place a 16 on (2,0), a 1 on (0,0) and a 3 on (5,0).
        store.SetString(KeysHelper::KEY_MapBlocksKey, "[16,1,3]");
        store.SetString(KeysHelper::KEY_MapBlocksPosX, "[2,0,5]");
        store.SetString(KeysHelper::KEY_MapBlocksPosY, "[0,0,0]");
        store.SetString(KeysHelper::KEY_NotMapBlocksKey, "[-1,8,0]");
        store.SetString(KeysHelper::KEY_MapUnlocksKey, "[\"Lock_4\"]");
        store.SetInt(KeysHelper::KEY_MergeAdBlockValue, 32);
        StartBoard();
    }
};

TEST_F(RestoreTest, ASavedBoardComesBackOnItsCellsWithItsIncomeAndSlots) {
    // The 16's four cells come first because it is first in the saved list, although the 1 sits in
    // a lower column.
    EXPECT_EQ(Board().CoveredCells(), Cells({{2, 0}, {3, 0}, {4, 0}, {3, 1}, {0, 0}}));
    // The 3 is no block value: left out, and the saved board is not rewritten by the restore.
    ASSERT_EQ(Board().BoardBlocks().size(), 2u);
    EXPECT_EQ(User().MapBlocksKey(), (std::vector<int>{16, 1, 3}));
    // (0, 0) and the 16 do not touch: only the 1 earns.
    EXPECT_EQ(Earning(), (std::vector<Placed>{{1, 0, 0}}));
    // The saved 0 is no block value either, so its slot comes back as -1, like the empty one.
    EXPECT_EQ(Board().WaitingSlotValues(), (std::array<int, 3>{-1, 8, -1}));
    ASSERT_NE(Board().WaitingBlocks()[1], nullptr);
    EXPECT_EQ(Board().WaitingBlocks()[1]->Name(), "8");
    EXPECT_FALSE(Find("/model_game/map_lock/Lock_4")->ActiveSelf());
    // The pending offer is on its stand.
    engine::SceneObject* pos = Find("/model_game/ad_max_block/pos");
    EXPECT_TRUE(Find("/model_game/ad_max_block")->ActiveSelf());
    ASSERT_EQ(pos->ChildCount(), 1);
    EXPECT_EQ(pos->Child(0)->Name(), "32");
    // The offer carries no BlockInfo, unlike a block in a waiting slot, so code that looks for
    // that component does not take the picture for a real block.
    EXPECT_EQ(pos->Child(0)->GetComponent<BlockInfo>(), nullptr);
}

}  // namespace
}  // namespace game::testing
