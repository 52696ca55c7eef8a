// The machine: which blocks earn, the row multiplier, the payout and its timing, the coin pile,
// the pipes, the press animation, the pop-up text.

#include <algorithm>
#include <cmath>
#include <string>

#include "BoardFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/board/BoardHooks.h"
#include "game/core/KeysHelper.h"

namespace game::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

class IncomeTest : public BoardFixture {};

// Frames until the pipe animation of a payout started now has ended (0.6 s at 60 frames a second).
constexpr int kPipeFrames = 37;

TEST_F(IncomeTest, OnlyBlocksLinkedEdgeToEdgeToTheBlockOnTheInletEarn) {
    struct Case {
        const char* name;
        std::vector<Placed> blocks;
        std::vector<Placed> earning;  // in the order they are found
    } cases[] = {
        {"an empty board", {}, {}},
        {"(0, 0) empty", {{1, 1, 0}, {2, 0, 1}}, {}},
        {"diagonal contact does not count", {{1, 0, 0}, {1, 1, 1}}, {{1, 0, 0}}},
        {"edge contact counts", {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}},
        {"through the second cell of a 2", {{2, 0, 0}, {1, 2, 0}}, {{2, 0, 0}, {1, 2, 0}}},
        // Each pass scans the unreached blocks from the last arrived, and expands the blocks it
        // reached last pass from the last one found.
        {"found pass by pass",
         {{2, 0, 0}, {1, 0, 1}, {1, 3, 0}, {1, 2, 0}, {1, 0, 2}, {1, 1, 1}, {1, 6, 0}},
         {{2, 0, 0}, {1, 1, 1}, {1, 2, 0}, {1, 0, 1}, {1, 0, 2}, {1, 3, 0}}},
        {"a gap breaks the chain", {{4, 0, 0}, {1, 4, 0}, {1, 5, 0}}, {{4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [value, x, y] : c.blocks) Place(value, x, y);
        EXPECT_EQ(Earning(), c.earning);
        for (BlockInfo* b : Board().BoardBlocks()) {
            bool earns = std::find(Board().EarningBlocks().begin(), Board().EarningBlocks().end(), b) !=
                         Board().EarningBlocks().end();
            EXPECT_EQ(b->Owner()->Parent(), earns ? Board().EarningBlocksObject() : Board().BlocksObject());
            EXPECT_EQ(b->Owner()->LocalPosition().z, earns ? 0.05f : 0.0f);
            EXPECT_EQ(b->nowMaterialType, earns ? GameZone::Key_ModelBaseMat : GameZone::Key_ModelDisableMat);
            ASSERT_FALSE(b->selfRenderers.empty());
            EXPECT_EQ(
                b->selfRenderers.back()->GetMaterial(),
                GameZone::GetMaterial(earns ? GameZone::Key_ModelBaseMat : GameZone::Key_ModelDisableMat));
        }
        while (!Board().BoardBlocks().empty()) {
            BlockInfo* b = Board().BoardBlocks().back();
            Lift(b);
            World().Destroy(b->Owner());
        }
        EXPECT_TRUE(Board().CoveredCells().empty());
    }
}

TEST_F(IncomeTest, LiftingTheRootStopsEveryBlockEarning) {
    BlockInfo* root = Place(2, 0, 0);
    Place(1, 2, 0);
    Place(1, 0, 1);
    ASSERT_EQ(Earning().size(), 3u);
    Lift(root);
    EXPECT_TRUE(Earning().empty());
    for (BlockInfo* b : Board().BoardBlocks()) {
        EXPECT_EQ(b->Owner()->Parent(), Board().BlocksObject());
        EXPECT_EQ(b->Owner()->LocalPosition().z, 0.0f);
        EXPECT_EQ(b->nowMaterialType, GameZone::Key_ModelDisableMat);
    }
    // A tap now only plays the tap feedback and completes at once.
    int sounds = 0, done = 0;
    BoardHooks::Get().PlayBlockClick = [&] { ++sounds; };
    float coins = User().Coin();
    Board().AutoClick(true, [&] { ++done; });
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(done, 1);
    runtime.StepFrames(kPipeFrames);
    EXPECT_EQ(User().Coin(), coins);
    EXPECT_EQ(GameModelPipeManager::Instance().pipePools.size(), 0u);
}

TEST_F(IncomeTest, FullRowsAddTheirMultipliersAndLightTheirMarkers) {
    Unlock("Lock_0");
    Unlock("Lock_4");
    auto fillRow = [&](int row) {
        // 4, 2 and 1 cover a row of seven: (0..2), (3..4)... done cell by cell with 1s and a 4.
        Place(4, 0, row);
        Place(4, 3, row);
        Place(1, 6, row);
    };
    EXPECT_EQ(Board().totalMultiple(), 1.0f);
    fillRow(0);
    EXPECT_EQ(Board().totalMultiple(), 1.1f);
    EXPECT_EQ(Board().FullRows(), std::vector<int>{0});
    engine::SceneObject* marker0 = Board().MultipleCtrl().multipleGos[0];
    EXPECT_EQ(marker0->Parent(), Board().MultipleCtrl().enableParent);
    EXPECT_TRUE(marker0->FindChild("on")->ActiveSelf());
    EXPECT_FALSE(marker0->FindChild("off")->ActiveSelf());
    fillRow(1);
    fillRow(2);
    EXPECT_EQ(Board().totalMultiple(), 3.6f);  // 1.1 + 1.2 + 1.3 to one decimal
    // A row losing a block dims its marker again.
    BlockInfo* last = Board().BoardBlocks().back();
    Lift(last);
    EXPECT_EQ(Board().totalMultiple(), 2.3f);
    engine::SceneObject* marker2 = Board().MultipleCtrl().multipleGos[2];
    EXPECT_EQ(marker2->Parent(), Board().MultipleCtrl().cmnParent);
    EXPECT_FALSE(marker2->FindChild("on")->ActiveSelf());
    EXPECT_TRUE(marker2->FindChild("off")->ActiveSelf());
    // Markers of rows the board does not have are hidden.
    EXPECT_TRUE(Board().MultipleCtrl().multipleGos[5]->ActiveSelf());
    EXPECT_FALSE(Board().MultipleCtrl().multipleGos[6]->ActiveSelf());
}

TEST_F(IncomeTest, EightCoveredCellsInARowAreLoggedAndDoNotCount) {
    // Saved positions are restored without a placement check, so a damaged save can double-cover.
    for (int x = 0; x < 7; ++x) Board().BlockOnMap(*GameZone::FindBlockData(1), {float(x), 0}, false);
    Board().BlockOnMap(*GameZone::FindBlockData(1), {3, 0}, false);
    Board().CheckMapState();
    EXPECT_EQ(Board().totalMultiple(), 1.0f);
    EXPECT_TRUE(Board().FullRows().empty());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Line Count Error : 8"), errors.end());
}

TEST_F(IncomeTest, APayoutIsFixedWhenItStartsAndPaidWhenThePipeEnds) {
    // Earning 4 and 2 with a bonus of 0.3 while row 0 is full: 1.1 x (4.3 + 2.3) = 7.26. The last
    // two cells of the row are covered without a block (as by a block landing elsewhere), so that
    // only the 4 and the 2 earn.
    Place(4, 0, 0);
    Place(2, 3, 0);
    Board().BlockOnMap(*GameZone::FindBlockData(2), {5, 0}, false);
    Board().SetMoreIncomeValue(0.3f);
    Board().CheckMapState();
    ASSERT_EQ(Earning(), (std::vector<Placed>{{4, 0, 0}, {2, 3, 0}}));
    // From an empty purse, so that the credit is exactly the payout.
    runtime.Store().SetFloat(KeysHelper::KEY_PlayerCoins, 0);
    runtime.Store().SetFloat(KeysHelper::KEY_TotalCoins, 0);
    ASSERT_EQ(Board().totalMultiple(), 1.1f);
    float coins = User().Coin();
    Board().AutoClick(false, nullptr);
    // Changing the board during the animation changes nothing of this payout.
    Lift(Board().BoardBlocks().front());
    int frames = 0;
    while (User().Coin() == coins && frames < 60) {
        runtime.Step();
        ++frames;
    }
    EXPECT_GE(frames, 36);  // the pipe's 0.6 s
    EXPECT_LE(frames, kPipeFrames);
    EXPECT_FLOAT_EQ(User().Coin(), 7.26f);
    EXPECT_FLOAT_EQ(User().TotalCoin(), 7.26f);
    // Two coins, one a frame from the end of that frame on.
    EXPECT_EQ(Board().MoneyCtrl().nowMoneyCount, 1);
    runtime.Step();
    EXPECT_EQ(Board().MoneyCtrl().nowMoneyCount, 2);
    runtime.Step();
    EXPECT_EQ(Board().MoneyCtrl().nowMoneyCount, 2);
}

// Late-game balances: every pulse adds its full payout, however large the balance. A value-1 block
// on the inlet with a bonus of 0.3 pays 1.3 a pulse (as a 32-bit float, 1.2999999523).
TEST_F(IncomeTest, LargeBalancesEarnEveryPulseInFull) {
    Place(1, 0, 0);
    Board().SetMoreIncomeValue(0.3f);
    Board().CheckMapState();
    ASSERT_EQ(Board().totalMultiple(), 1.0f);
    constexpr int kPulses = 60;
    const double starts[] = {1e8, 16777216.0, 2e9};
    for (double start : starts) {
        SCOPED_TRACE(start);
        User().UserCoinChange(start - User().Coin(), true);
        const double coins = User().Coin();
        const double total = User().TotalCoin();
        ASSERT_NEAR(coins, start, 1e-3);
        for (int i = 0; i < kPulses; ++i) {
            Board().AutoClick(false, nullptr);
            runtime.StepFrames(kPipeFrames);
        }
        // Within a cent per pulse of 60 x 1.3 = 78.
        EXPECT_NEAR(User().Coin() - coins, 78.0, 0.6);
        EXPECT_NEAR(User().TotalCoin() - total, 78.0, 0.6);
        EXPECT_EQ(runtime.Store().GetDouble(KeysHelper::KEY_PlayerCoins, 0), User().Coin());
        EXPECT_EQ(runtime.Store().GetDouble(KeysHelper::KEY_TotalCoins, 0), User().TotalCoin());
    }
}

TEST_F(IncomeTest, OverlappingPayoutsPlayOnTwoPipesAndEachCreditsOnce) {
    Place(16, 0, 0);  // earns 16 a pulse
    GameModelPipeManager& pipes = GameModelPipeManager::Instance();
    std::vector<float> credits;
    User().RegisterCoinChange([&](float coin) { credits.push_back(coin); });
    credits.clear();
    float start = User().Coin();
    Board().AutoClick(false, nullptr);
    runtime.StepFrames(6);  // 0.1 s later
    Board().AutoClick(false, nullptr);
    EXPECT_EQ(pipes.PlayingCount(), 2);
    EXPECT_EQ(pipes.pipePools.size(), 0u);
    runtime.StepFrames(kPipeFrames - 6);
    EXPECT_EQ(credits, std::vector<float>{start + 16});
    EXPECT_EQ(pipes.PlayingCount(), 1);
    runtime.StepFrames(6);
    EXPECT_EQ(credits, (std::vector<float>{start + 16, start + 32}));
    EXPECT_EQ(pipes.PlayingCount(), 0);
    ASSERT_EQ(pipes.pipePools.size(), 2u);
    for (engine::SceneObject* pipe : pipes.pipePools) {
        EXPECT_EQ(pipe->Parent(), pipes.pipePoolsParent);
        EXPECT_FALSE(pipe->ActiveInHierarchy());
    }
    // A later single payout takes the pipe put back last, and makes no new one.
    engine::SceneObject* last = pipes.pipePools.back();
    std::size_t objects = World().ObjectCount();
    Board().AutoClick(false, nullptr);
    EXPECT_EQ(pipes.pipePools.size(), 1u);
    EXPECT_EQ(last->Parent(), nullptr);
    EXPECT_EQ(last->Position(), Find("/model_pipe")->Position());
    runtime.StepFrames(kPipeFrames);
    EXPECT_EQ(credits.size(), 3u);
    EXPECT_EQ(World().ObjectCount(), objects + 2);  // only the third payout's coin (and its mesh)
}

TEST_F(IncomeTest, ATapDuringAPulseCutsItsPressShortAndTakesOverItsCompletion) {
    Place(1, 0, 0);
    int pulseDone = 0, tapDone = 0;
    engine::SceneObject* press = Board().EarningBlocksObject();
    Board().AutoClick(false, [&] { ++pulseDone; });
    runtime.StepFrames(6);
    EXPECT_LT(press->LocalPosition().z, 0.0f);
    Board().AutoClick(true, [&] { ++tapDone; });
    EXPECT_EQ(press->LocalPosition().z, 0.0f);  // back at rest before the new press
    float lowest = 0;
    for (int i = 0; i < 30; ++i) {
        runtime.Step();
        lowest = std::min(lowest, press->LocalPosition().z);
        if (i == 20) {
            EXPECT_EQ(tapDone, 0);  // 0.2 s down, then 0.2 s up
        }
    }
    EXPECT_FLOAT_EQ(lowest, GameModelManager::ClickDown_Z);
    EXPECT_EQ(press->LocalPosition().z, 0.0f);
    EXPECT_EQ(tapDone, 1);
    EXPECT_EQ(pulseDone, 0);
    runtime.StepFrames(60);
    EXPECT_EQ(pulseDone, 0);
    EXPECT_EQ(tapDone, 1);
}

TEST_F(IncomeTest, TheCoinPileFillsInAlternatingRowsAndClearsTenFramesAfterItIsFull) {
    GameModelMoneyCtrl& pile = Board().MoneyCtrl();
    pile.ModelMoneyIncrease(191);
    EXPECT_EQ(pile.nowMoneyCount, 0);  // the first coin drops at this frame's end
    runtime.Step();
    EXPECT_EQ(pile.nowMoneyCount, 1);
    runtime.StepFrames(190);
    ASSERT_EQ(pile.nowMoneyCount, 191);
    struct Spot {
        int index;
        Vector3 local;
    } spots[] = {
        {0, {0, 0, 0}},
        {15, {15 * 0.091f, 0, 0}},
        {16, {1.365f, 0, 0.0592f}},  // row 1 starts at the right and runs back
        {17, {1.365f - 0.091f, 0, 0.0592f}},
        {32, {0, 0, 2 * 0.0592f}},
    };
    for (const Spot& s : spots) {
        Vector3 p = pile.usingMoneyTrans[s.index]->LocalPosition();
        EXPECT_NEAR(p.x, s.local.x, 1e-5f) << s.index;
        EXPECT_NEAR(p.z, s.local.z, 1e-5f) << s.index;
        EXPECT_EQ(pile.usingMoneyTrans[s.index]->Parent(), pile.showParent);
    }
    // 191 + 3: one more coin, then the full pile starts a clearing and the other two never drop.
    pile.ModelMoneyIncrease(3);
    runtime.Step();
    EXPECT_EQ(pile.nowMoneyCount, 192);
    EXPECT_FALSE(pile.isClearing);
    runtime.Step();
    EXPECT_TRUE(pile.isClearing);
    runtime.StepFrames(9);
    EXPECT_EQ(pile.nowMoneyCount, 192);
    runtime.Step();
    EXPECT_EQ(pile.nowMoneyCount, 0);
    EXPECT_FALSE(pile.isClearing);
    EXPECT_EQ(pile.poolGos.size(), 192u);
    runtime.StepFrames(5);
    EXPECT_EQ(pile.nowMoneyCount, 0);
    // The pool hands its coins out again: no new coin objects.
    std::size_t objects = World().ObjectCount();
    pile.ModelMoneyIncrease(4);
    runtime.StepFrames(4);
    EXPECT_EQ(pile.nowMoneyCount, 4);
    EXPECT_EQ(World().ObjectCount(), objects);
}

TEST_F(IncomeTest, AFullPileStartsAClearingInsteadOfDropping) {
    GameModelMoneyCtrl& pile = Board().MoneyCtrl();
    pile.ModelMoneyIncrease(192);
    runtime.StepFrames(192);
    ASSERT_EQ(pile.nowMoneyCount, 192);
    pile.ModelMoneyIncrease(5);
    EXPECT_TRUE(pile.isClearing);
    EXPECT_EQ(pile.PendingDrops(), 0);
    runtime.StepFrames(9);
    EXPECT_EQ(pile.nowMoneyCount, 192);
    runtime.Step();
    EXPECT_EQ(pile.nowMoneyCount, 0);
}

TEST_F(IncomeTest, ThePopUpShowsOneTapsEarningAndRebuildsItWhenTheMultiplierChanges) {
    BlockInfo* four = Place(4, 0, 0);
    engine::SceneObject* popup = World().Create("popup");
    auto* text = popup->AddComponent<engine::Text>();
    four->SetMoneyUpUI(popup);
    EXPECT_EQ(text->text, "$4");
    const engine::SceneObject* anchor = four->Owner()->Find("UITransform/UI/Parent");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(popup->Parent(), nullptr) << "the pop-up stays where it is held";
    EXPECT_EQ(popup->Position(), anchor->Position()) << "and stands where the anchor is";
    EXPECT_EQ(popup->LossyScale(), anchor->LossyScale());
    Place(2, 3, 0);
    Place(2, 5, 0);
    ASSERT_EQ(Board().totalMultiple(), 1.1f);
    four->SetMoneyUpUI(popup);
    EXPECT_EQ(text->text, "$4.4");
    Board().SetMoreIncomeValue(0.3f);
    four->SetMoneyUpUI(popup);
    EXPECT_EQ(text->text, "$4.7");  // 1.1 x 4.3 = 4.73, to one decimal
}

TEST_F(IncomeTest, TheZeroBlockPositionFollowsTheRootOrFallsBackToTheInletCell) {
    EXPECT_EQ(Board().GetMapZeroBlockPos(), Board().SlotsCtrl().GetZeroPosition());
    EXPECT_EQ(Board().GetMapFirstGo(), nullptr);
    BlockInfo* root = Place(2, 0, 0);
    EXPECT_EQ(Board().GetMapZeroBlockPos(), root->Owner()->Position());
    EXPECT_EQ(Board().GetMapFirstGo(), root->Owner());
}

TEST_F(IncomeTest, TheEarningOneShotIsCalledOnceWhenSomethingEarns) {
    int calls = 0;
    Board().OnEnableMoneyCall = [&] { ++calls; };
    Place(1, 3, 0);
    EXPECT_EQ(calls, 0);
    Place(1, 0, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Board().OnEnableMoneyCall);
    Place(1, 1, 0);
    EXPECT_EQ(calls, 1);
    // A one-shot set from inside the call waits for the next time.
    Board().OnEnableMoneyCall = [&] {
        ++calls;
        Board().OnEnableMoneyCall = [&] { calls += 10; };
    };
    Place(1, 0, 1);
    EXPECT_EQ(calls, 2);
    Place(1, 0, 2);
    EXPECT_EQ(calls, 12);
}

}  // namespace
}  // namespace game::testing
