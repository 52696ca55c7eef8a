// The HUD's fly effects: where icons go, when the leaderboard icon reports arrival, and pools that
// stop growing once warm.

#include "game/ui/CurrencyFlyManager.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/foundation/CoroutineUtils.h"

namespace game {
namespace {

// A run with the effects' root under a canvas, laid out as the HUD lays it out.
struct FlyRig {
    // InitUI is handed nothing but root, so the parents, the pool and both icon templates have to
    // be in place under it before that last call.
    FlyRig() {
        CoroutineUtils::CreatePersistent(world);
        engine::SceneObject* canvas = world.Create("MainUI");
        canvas->AddComponent<engine::Canvas>();
        root = Ui("Max", canvas, {0, 0});
        moneyParent = Ui("MoneyParent", root, {-200, 850});
        championsParent = Ui("ChampionsParent", root, {420, 860});
        pool = Ui("Pool", root, {0, 0});
        // An inactive pool hides whatever is parked under it, whatever the icon's own flag says;
        // the ChampionsIcon template below stays switched on itself.
        pool->SetActive(false);
        // This template is also switched off itself, so a copy must be activated before it shows,
        // which the burst test checks through ActiveInHierarchy.
        Ui("MoneyIcon", pool, {0, 0})->SetActive(false);
        Ui("ChampionsIcon", pool, {0, 0});
        fly.InitUI(root);
    }
    engine::SceneObject* Ui(const char* name, engine::SceneObject* parent, engine::Vector2 pos) {
        engine::SceneObject* o = world.Create(name, parent);
        o->AddComponent<engine::RectTransform>();
        o->SetLocalPosition({pos.x, pos.y, 0});
        return o;
    }

    engine::Runtime runtime;
    // Members are built in declaration order: the runtime has to exist before its world is bound
    // and the manager is fetched.
    engine::World& world = runtime.GetWorld();
    CurrencyFlyManager& fly = CurrencyFlyManager::Instance();
    engine::SceneObject* root;
    engine::SceneObject* moneyParent;
    engine::SceneObject* championsParent;
    engine::SceneObject* pool;
};

// Maps the object's own origin to the screen, so that places can be compared across a change of
// parent, where local positions differ.
engine::Vector2 Screen(engine::SceneObject* o) {
    return engine::UiSystem::LocalToScreen(*o, {0, 0});
}
// Converts a time to frames at 60 a second. Adding 0.5 rounds to the nearest frame, so a float
// product just under a whole number does not lose one: 0.3 s gives 18 and 0.4 s gives 24.
int Seconds(float s) {
    return static_cast<int>(s * 60.0f + 0.5f);
}

class CurrencyFlyTest : public ::testing::Test, protected FlyRig {};

// Follows one burst through 36 frames of spread and pause under root and 24 frames of flight under
// moneyParent, until the icons are parked in the pool.
TEST_F(CurrencyFlyTest, BurstSpreadsTenIconsThenFliesThemIntoTheCoinDisplay) {
    // Counted after InitUI, so the template is already in the number and the ten icons have to be
    // new objects.
    std::size_t before = world.ObjectCount();
    fly.MoneyFly();
    EXPECT_EQ(world.ObjectCount(), before + 10);
    std::vector<engine::SceneObject*> icons;
    for (engine::SceneObject* c : root->Children())
        if (c->Name() == "MoneyIcon") icons.push_back(c);
    ASSERT_EQ(icons.size(), 10u);
    for (engine::SceneObject* icon : icons) EXPECT_TRUE(icon->ActiveInHierarchy());

    runtime.StepFrames(Seconds(0.3f));  // the spread has ended; the pause runs
    std::vector<engine::Vector2> spreadScreen;
    for (engine::SceneObject* icon : icons) {
        engine::Vector3 p = icon->LocalPosition();
        EXPECT_GE(p.x, CurrencyFlyManager::Min_X);
        EXPECT_LT(p.x, CurrencyFlyManager::Max_X);
        EXPECT_GE(p.y, CurrencyFlyManager::Min_Y);
        EXPECT_LT(p.y, CurrencyFlyManager::Max_Y);
        EXPECT_EQ(icon->Parent(), root);
        spreadScreen.push_back(Screen(icon));
    }

    // The flight starts 0.6 s after the burst: each icon changes parent without a jump on screen.
    int frames = 0;
    // The cap of 60 frames turns a flight that never starts into a failed check instead of an
    // endless loop.
    while (icons[0]->Parent() != moneyParent && frames < 60) {
        runtime.Step();
        ++frames;
    }
    // 18 frames here after the 18 above make 36, which is 0.6 s.
    EXPECT_EQ(frames, Seconds(0.3f));
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i]->Parent(), moneyParent);
        // Keeping the place on screen means a new local position: an icon at (100, 50) under root
        // becomes (300, -800) under moneyParent, which sits at (-200, 850).
        EXPECT_NEAR(Screen(icons[i]).x, spreadScreen[i].x, 0.01f);
        EXPECT_NEAR(Screen(icons[i]).y, spreadScreen[i].y, 0.01f);
    }

    runtime.StepFrames(Seconds(0.4f) - 1);
    EXPECT_EQ(fly.moneyIconPools.size(), 0u) << "still in flight one frame before the end";
    runtime.Step();
    EXPECT_EQ(fly.moneyIconPools.size(), 10u);
    for (engine::SceneObject* icon : icons) {
        EXPECT_EQ(icon->Parent(), pool);
        EXPECT_FALSE(icon->ActiveInHierarchy());
    }
}

TEST(CurrencyFlyPoolTest, PoolsStopGrowing) {
    struct Case {
        const char* what;
        float gap;  // seconds between the two bursts
        std::size_t parkedAfter;
    };
    const Case cases[] = {
        {"second burst after the first has landed reuses its ten icons", 1.5f, 10},
        {"two bursts 0.1 s apart need twenty icons and park all twenty", 0.1f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case starts with an empty pool, so no icons carry over from the case
        // before.
        FlyRig rig;
        rig.fly.MoneyFly();
        std::size_t afterFirst = rig.world.ObjectCount();
        rig.runtime.StepFrames(Seconds(c.gap));
        rig.fly.MoneyFly();
        rig.runtime.StepFrames(Seconds(1.5f));
        EXPECT_EQ(rig.fly.moneyIconPools.size(), c.parkedAfter);
        // afterFirst already holds the first ten icons. The late second burst adds 10 - 10 = 0
        // objects, the overlapping one 20 - 10 = 10.
        EXPECT_EQ(rig.world.ObjectCount(), afterFirst + (c.parkedAfter - 10));

        // Warm now: neither a burst nor a leaderboard icon after the first creates anything.
        rig.fly.ChampionsFly({});
        rig.runtime.StepFrames(Seconds(1.5f));
        // Taken after one leaderboard icon has flown, so that its single object is part of the
        // warm count.
        std::size_t warm = rig.world.ObjectCount();
        for (int i = 0; i < 3; ++i) {
            rig.fly.MoneyFly();
            rig.fly.ChampionsFly({});
            rig.runtime.StepFrames(Seconds(1.5f));
        }
        EXPECT_EQ(rig.world.ObjectCount(), warm);
        EXPECT_EQ(rig.fly.moneyIconPools.size(), c.parkedAfter);
        EXPECT_EQ(rig.fly.championsIconPools.size(), 1u);
    }
}

TEST_F(CurrencyFlyTest, LeaderboardIconPopsUpAndReportsOnlyOnArrival) {
    int arrived = 0;
    fly.ChampionsFly([&] { ++arrived; });
    engine::SceneObject* icon = nullptr;
    // Looks at root's direct children only; the template of the same name sits one level down in
    // the pool and is not picked up.
    for (engine::SceneObject* c : root->Children())
        if (c->Name() == "ChampionsIcon") icon = c;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->LocalScale().x, 0.0f);
    runtime.StepFrames(Seconds(0.3f));
    EXPECT_FLOAT_EQ(icon->LocalScale().x, 1.0f);
    EXPECT_EQ(icon->Parent(), root);
    // The pause ends at frame 18 + 12 = 30; the extra frame makes the check independent of which
    // side of that frame the change of parent falls on.
    runtime.StepFrames(Seconds(0.2f) + 1);
    EXPECT_EQ(icon->Parent(), championsParent);
    EXPECT_EQ(arrived, 0);
    // Now at frame 31 + 28 = 59, just short of the full second; the two steps below pass it at
    // frame 61.
    runtime.StepFrames(Seconds(0.5f) - 2);
    EXPECT_EQ(arrived, 0);
    runtime.StepFrames(2);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(icon->Parent(), pool);
    EXPECT_EQ(icon->LocalPosition(), (engine::Vector3{0, 0, 0}));
    runtime.StepFrames(60);
    EXPECT_EQ(arrived, 1) << "the callback runs once";
}

TEST_F(CurrencyFlyTest, RandomValueStaysInsideItsHalfOpenRange) {
    struct Case {
        int min, max;
    };
    // The upper bound is excluded: {5, 6} can give only 5, which is both lowest and highest, and
    // {-3, -1} gives -3 or -2.
    const Case cases[] = {{-300, 300}, {-240, 300}, {0, 2}, {5, 6}, {-3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        bool sawMin = false, sawTop = false;
        // The widest range has 600 values, so 5000 draws give about eight for each, enough to
        // expect both ends to turn up.
        for (int i = 0; i < 5000; ++i) {
            int v = fly.RandomValue(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            sawMin |= v == c.min;
            sawTop |= v == c.max - 1;
        }
        EXPECT_TRUE(sawMin);
        EXPECT_TRUE(sawTop);
    }
    EXPECT_EQ(fly.RandomValue(4, 4), 4) << "an empty range gives its lower end";
}

TEST(CurrencyFlyBareTest, WithoutItsObjectsNothingHappens) {
    // InitUI is not called in this run, so the manager has no parents or templates to work with.
    engine::Runtime fresh;
    CurrencyFlyManager& f = CurrencyFlyManager::Instance();
    std::size_t before = fresh.GetWorld().ObjectCount();
    f.MoneyFly();
    bool called = false;
    f.ChampionsFly([&] { called = true; });
    // Two seconds is longer than either effect takes, so a late callback would show up here.
    fresh.StepFrames(120);
    EXPECT_EQ(fresh.GetWorld().ObjectCount(), before);
    EXPECT_FALSE(called);
}

TEST(CurrencyFlySceneTest, EffectsInFlightWhenTheHudGoesAreDroppedAndANewHudStartsClean) {
    FlyRig rig;
    rig.fly.MoneyFly();
    bool arrived = false;
    rig.fly.ChampionsFly([&] { arrived = true; });
    // Ten frames is inside the 18-frame spread and pop-up, so both effects still have steps to
    // come.
    rig.runtime.StepFrames(10);
    // The scene changes mid-flight: the HUD and every icon in it go.
    rig.world.Destroy(rig.root->Parent());
    rig.runtime.StepFrames(120);  // the scheduled flights come due and must touch nothing
    EXPECT_FALSE(arrived);
    EXPECT_EQ(rig.fly.defultParent, nullptr);
    EXPECT_TRUE(rig.fly.moneyIconPools.empty());

    // The next scene's HUD.
    engine::SceneObject* canvas = rig.world.Create("MainUI");
    // The rig's own object pointers went with the old canvas, so the new HUD is built in local
    // variables.
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* max = rig.Ui("Max", canvas, {0, 0});
    rig.Ui("MoneyParent", max, {0, 850});
    rig.Ui("ChampionsParent", max, {400, 850});
    engine::SceneObject* pool = rig.Ui("Pool", max, {0, 0});
    pool->SetActive(false);
    rig.Ui("MoneyIcon", pool, {0, 0})->SetActive(false);
    rig.Ui("ChampionsIcon", pool, {0, 0});
    rig.fly.InitUI(max);
    rig.fly.MoneyFly();
    rig.fly.ChampionsFly([&] { arrived = true; });
    rig.runtime.StepFrames(90);
    EXPECT_TRUE(arrived);
    // Ten, not twenty: the icons dropped with the old HUD do not come back to the pool.
    EXPECT_EQ(rig.fly.moneyIconPools.size(), 10u);
}

}  // namespace
}  // namespace game
