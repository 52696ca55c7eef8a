/*
 * Runs the pool container singleton and ObjectPool against a live engine runtime with real scene
 * objects. Init adopts an object as the container and hides it, and the pointer goes back to null
 * once the world clears that object. In the pool tests Get hands out a copy of the template or a
 * parked object, while Recycle parks an object under the holder. A runtime has to exist first,
 * since the world creates the objects used here.
 */
#include "game/foundation/PoolUtils.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

namespace game {
namespace {

TEST(PoolUtilsTest, InitHidesTheContainerAndForgetsItWhenItGoes) {
    engine::Runtime runtime;
    EXPECT_EQ(PoolUtils::GetInstance().poolsRootParent, nullptr);
    engine::SceneObject* pool = runtime.GetWorld().Create("GamePool");
    PoolUtils::GetInstance().Init(pool);
    EXPECT_EQ(PoolUtils::GetInstance().poolsRootParent, pool);
    EXPECT_FALSE(pool->ActiveSelf());
    runtime.GetWorld().ClearNonPersistent();
    EXPECT_EQ(PoolUtils::GetInstance().poolsRootParent, nullptr);
}

// Members initialise in declaration order and each one uses those above it: the world comes from
// the runtime, both objects from the world, and the pool from both objects. Reordering them would
// hand the pool uninitialised pointers.
class ObjectPoolTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    engine::SceneObject* holder = world.Create("Pipe");
    engine::SceneObject* templ = world.Create("pipe");
    ObjectPool pool{templ, holder};
};

TEST_F(ObjectPoolTest, CopiesWhenEmptyAndReusesLastInFirstOut) {
    templ->SetLocalPosition({1, 2, 3});
    bool fromPool = true;
    engine::SceneObject* a = pool.Get(&fromPool);
    EXPECT_FALSE(fromPool);
    EXPECT_NE(a, templ);
    EXPECT_EQ(a->Name(), "pipe");
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->LocalPosition().y, 2.0f);
    engine::SceneObject* b = pool.Get(&fromPool);
    EXPECT_FALSE(fromPool);

    pool.Recycle(a);
    pool.Recycle(b);
    EXPECT_EQ(a->Parent(), holder);
    EXPECT_EQ(b->Parent(), holder);
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_EQ(pool.Get(&fromPool), b);
    EXPECT_TRUE(fromPool);
    EXPECT_EQ(pool.Get(&fromPool), a);
    EXPECT_TRUE(fromPool);
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST_F(ObjectPoolTest, GrowsToTheLargestUseAndThenCopiesNothing) {
    std::vector<engine::SceneObject*> inUse;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 4; ++i) inUse.push_back(pool.Get());
        for (engine::SceneObject* o : inUse) pool.Recycle(o);
        inUse.clear();
    }
    // The 2 are the holder and the template. Twenty Get calls over five rounds add only four
    // copies, because each round parks its four objects before the next one asks.
    EXPECT_EQ(world.ObjectCount(), 2u + 4u);
    EXPECT_EQ(pool.IdleCount(), 4u);
}

TEST_F(ObjectPoolTest, ParkingTwiceDoesNotHandOneObjectOutTwice) {
    engine::SceneObject* a = pool.Get();
    pool.Recycle(a);
    pool.Recycle(a);
    pool.Recycle(nullptr);
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(pool.Get(), a);
    // The only idle object has just gone out, so this call must make a new copy. Had the second
    // Recycle been stored, it would return the same object again.
    EXPECT_NE(pool.Get(), a);
}

TEST_F(ObjectPoolTest, ParkingKeepsTheWorldPlacement) {
    holder->SetLocalPosition({10, 0, 0});
    engine::SceneObject* a = pool.Get();
    a->SetLocalPosition({0, 4, 0});
    pool.Recycle(a);
    // The holder stands at x = 10. Keeping the local position while changing parent would put the
    // object at x = 10 in the world instead of 0.
    EXPECT_FLOAT_EQ(a->Position().x, 0.0f);
    EXPECT_FLOAT_EQ(a->Position().y, 4.0f);
}

}  // namespace
}  // namespace game
