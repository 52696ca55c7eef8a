// The money pop-ups: one per earning block, rising in the overlay, parked again, and a pool that
// stops growing.

#include "game/ui/MoneyUIUpManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace game {
namespace {

// Stands in for a board block: puts the pop-up on its anchor and writes its earning on it.
struct FakeBlock {
    engine::SceneObject* anchor;
    std::string earning;
    // The local position is set after the parent because it is relative to it: zero then means
    // exactly on the anchor.
    void SetMoneyUpUI(engine::SceneObject* target) {
        target->SetParent(anchor, true);
        target->SetLocalPosition({0, 0, 0});
        target->GetComponent<engine::Text>()->text = earning;
    }
};

class MoneyUIUpTest : public ::testing::Test {
protected:
    // Builds the overlay, template, pool and anchors before Init, which is handed only the
    // template and the pool and has to find the overlay in the world itself.
    MoneyUIUpTest() {
        // The overlay lies flat over the board, 1000 canvas units to a world unit.
        engine::SceneObject* canvas = world.Create("GameCanvas");
        canvas->SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
        canvas->SetLocalScale({0.001f, 0.001f, 0.001f});
        showParent = world.Create("MoneyUI", canvas);
        engine::SceneObject* prefab = world.Create("Prefab");
        // The inactive parent keeps the template hidden while it can still be copied; the inactive
        // GamePool hides parked pop-ups in the same way.
        prefab->SetActive(false);
        templ = world.Create("moneyui", prefab);
        templ->AddComponent<engine::Text>();
        gamePool = world.Create("GamePool");
        gamePool->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* a = world.Create("Parent");
            // The anchors stand at x = 0, 0.2 and 0.4, so a pop-up placed on the wrong block shows
            // up in the position checks.
            a->SetLocalPosition({0.2f * static_cast<float>(i), 0.15f, 0.5f});
            a->SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
            a->SetLocalScale({0.001f, 0.001f, 0.001f});
            blocks.push_back({a, "$" + std::to_string(i + 1)});
        }
        manager.Init(templ, gamePool);
    }
    // Hands out pointers into blocks, so n must not exceed 3 and blocks must not grow while they
    // are in use.
    std::vector<FakeBlock*> Blocks(int n) {
        std::vector<FakeBlock*> out;
        for (int i = 0; i < n; ++i) out.push_back(&blocks[static_cast<std::size_t>(i)]);
        return out;
    }

    // Has to be declared before world, which binds to it: members are initialised in the order of
    // declaration.
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    MoneyUIUpManager& manager = MoneyUIUpManager::Instance();
    engine::SceneObject* showParent;
    engine::SceneObject* templ;
    engine::SceneObject* gamePool;
    std::vector<FakeBlock> blocks;
};

TEST_F(MoneyUIUpTest, InitMakesTheHolderUnderThePoolAndFindsTheOverlay) {
    ASSERT_NE(manager.poolsParent, nullptr);
    EXPECT_EQ(manager.poolsParent->Name(), "MoneyUIUp");
    EXPECT_EQ(manager.poolsParent->Parent(), gamePool);
    EXPECT_EQ(manager.showParent, showParent);
    // Init makes no pop-ups ahead of time; they are created when a tap needs them.
    EXPECT_TRUE(manager.Pools.empty());
}

TEST_F(MoneyUIUpTest, EachEarningBlockGetsAPopUpThatRisesFromItsAnchorAndIsParked) {
    manager.DoAnimation(Blocks(3));
    ASSERT_EQ(showParent->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject* ui = showParent->Child(i);
        EXPECT_EQ(ui->GetComponent<engine::Text>()->text, "$" + std::to_string(i + 1));
        engine::Vector3 anchor = blocks[static_cast<std::size_t>(i)].anchor->Position();
        EXPECT_NEAR(ui->Position().x, anchor.x, 1e-5f);
        EXPECT_NEAR(ui->Position().y, anchor.y, 1e-5f) << "moved into the overlay where it stood";
        EXPECT_NEAR(ui->Position().z, anchor.z, 1e-5f);
    }
    // 23 frames are about 0.38 s, one frame before the end, so the pop-ups are near the top of
    // their rise but not yet parked.
    runtime.StepFrames(23);
    engine::SceneObject* first = showParent->Child(0);
    // -150 is the starting height: the anchor's 0.15 world units divided by the canvas scale of
    // 0.001. Anything below it has risen.
    EXPECT_LT(first->LocalPosition().z, -150.0f) << "rising: the overlay's -z is up";
    EXPECT_GT(first->Position().y, blocks[0].anchor->Position().y);
    runtime.Step();  // 0.4 s
    EXPECT_EQ(showParent->ChildCount(), 0);
    EXPECT_EQ(manager.Pools.size(), 3u);
    for (engine::SceneObject* ui : manager.Pools) {
        EXPECT_EQ(ui->Parent(), manager.poolsParent);
        EXPECT_FALSE(ui->ActiveInHierarchy());
    }
}

TEST_F(MoneyUIUpTest, PoolStopsGrowingAndAnEmptyTapShowsNothing) {
    struct Step {
        const char* what;
        int blocks;
        std::size_t created;  // objects made by this tap
    };
    // The pool carries over from step to step, so the order matters: it holds 0, 2, 3, 3 and 3
    // pop-ups after the five taps. Only a tap that needs more than are parked creates any.
    const Step steps[] = {
        {"a tap with no earning blocks shows nothing", 0, 0},
        {"the first tap with two blocks makes two", 2, 2},
        {"a tap with three blocks makes only the one missing", 3, 1},
        {"a tap with two blocks after that makes none", 2, 0},
        {"nor does a tap with three", 3, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Parked pop-ups remain objects of the world, so the difference in the count is exactly
        // what this tap created.
        std::size_t before = world.ObjectCount();
        manager.DoAnimation(Blocks(s.blocks));
        EXPECT_EQ(world.ObjectCount(), before + s.created);
        EXPECT_EQ(showParent->ChildCount(), s.blocks);
        // 30 frames are 0.5 s, past the 0.4 s rise, so all pop-ups are back in the pool before the
        // next tap.
        runtime.StepFrames(30);
        EXPECT_EQ(showParent->ChildCount(), 0);
    }
    EXPECT_EQ(manager.Pools.size(), 3u);
}

TEST_F(MoneyUIUpTest, TapsInQuickSuccessionEachGetTheirOwnPopUps) {
    manager.DoAnimation(Blocks(2));
    runtime.StepFrames(10);
    // After 10 frames the first two are still rising and the pool is empty, so this tap must
    // create two more instead of taking those on screen. All four are parked in the end.
    manager.DoAnimation(Blocks(2));
    EXPECT_EQ(showParent->ChildCount(), 4);
    runtime.StepFrames(30);
    EXPECT_EQ(manager.Pools.size(), 4u);
}

}  // namespace
}  // namespace game
