#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

class SceneObjectTest : public ::testing::Test {
protected:
    Runtime runtime;
    World& world = runtime.GetWorld();
};

TEST_F(SceneObjectTest, ReparentKeepsWorldPlacementWhenAsked) {
    SceneObject* a = world.Create("a");
    a->SetLocalPosition({10, 0, 0});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a->SetLocalScale({2, 2, 2});
    SceneObject* b = world.Create("b");
    b->SetLocalPosition({1, 2, 3});
    b->SetLocalRotation(Quaternion::Euler(30, 0, 0));

    b->SetParent(a, true);
    ExpectNear(b->Position(), {1, 2, 3});
    EXPECT_LT(Angle(b->Rotation(), Quaternion::Euler(30, 0, 0)), 0.01f);
    ExpectNear(b->LossyScale(), {1, 1, 1});
    ExpectNear(b->LocalScale(), {0.5f, 0.5f, 0.5f});

    SceneObject* c = world.Create("c");
    c->SetLocalPosition({1, 0, 0});
    c->SetParent(a, false);
    ExpectNear(c->LocalPosition(), {1, 0, 0});
    // Rotated 90 degrees about y and scaled by 2: local +x lands on world -z.
    ExpectNear(c->Position(), {10, 0, -2});
}

// PlaceAt gives the same local placement as the round trip it stands for: under the other object
// with a zero local placement, then back under the own parent keeping the world placement.
TEST_F(SceneObjectTest, PlaceAtMatchesTheRoundTripThroughTheOtherObject) {
    SceneObject* overlay = world.Create("overlay");
    overlay->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    overlay->SetLocalScale({0.001f, 0.001f, 0.001f});
    SceneObject* block = world.Create("block");
    block->SetLocalPosition({0.4f, 0.15f, -0.3f});
    block->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    block->SetLocalScale({1.2f, 1.2f, 1.2f});
    SceneObject* anchor = world.Create("anchor", block);
    anchor->SetLocalPosition({0, 0.5f, 0});
    anchor->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    anchor->SetLocalScale({0.001f, 0.001f, 0.001f});

    SceneObject* placed = world.Create("placed", overlay);
    placed->SetLocalPosition({7, 8, 9});
    placed->PlaceAt(*anchor);
    SceneObject* moved = world.Create("moved", overlay);
    moved->SetParent(anchor, false);
    moved->SetLocalPosition({0, 0, 0});
    moved->SetParent(overlay, true);

    EXPECT_EQ(placed->Parent(), overlay);
    EXPECT_EQ(placed->LocalPosition(), moved->LocalPosition());
    EXPECT_EQ(placed->LocalRotation(), moved->LocalRotation());
    EXPECT_EQ(placed->LocalScale(), moved->LocalScale());
    ExpectNear(placed->Position(), anchor->Position());
    ExpectNear(placed->LossyScale(), {0.0012f, 0.0012f, 0.0012f});
    EXPECT_LT(Angle(placed->Rotation(), anchor->Rotation()), 0.01f);
}

// Taking any one child away, from either end or the middle, keeps the others in their order.
TEST_F(SceneObjectTest, AChildLeavingKeepsItsSiblingsInOrder) {
    const char* names[] = {"a", "b", "c", "d", "e"};
    struct Case {
        int leaving;
        const char* left;
    };
    const Case cases[] = {{0, "bcde"}, {1, "acde"}, {2, "abde"}, {3, "abce"}, {4, "abcd"}};
    for (const Case& c : cases) {
        SceneObject* holder = world.Create("holder");
        SceneObject* other = world.Create("other");
        std::vector<SceneObject*> children;
        for (const char* n : names) children.push_back(world.Create(n, holder));
        children[static_cast<std::size_t>(c.leaving)]->SetParent(other, false);
        std::string left;
        for (SceneObject* child : holder->Children()) left += child->Name();
        EXPECT_EQ(left, c.left) << "child " << c.leaving << " left";
        EXPECT_EQ(other->ChildCount(), 1);
    }
}

// World placements are computed when read and kept until something above or on the object moves:
// changes made one after another without a read in between, to the object or to an ancestor, all
// show in the next read, in the inverse too, and the version moves on between reads.
TEST_F(SceneObjectTest, WorldPlacementFollowsEveryChangeBetweenReads) {
    SceneObject* root = world.Create("root");
    SceneObject* mid = world.Create("mid", root);
    SceneObject* leaf = world.Create("leaf", mid);
    leaf->SetLocalPosition({1, 0, 0});
    ExpectNear(leaf->Position(), {1, 0, 0});
    ExpectNear(leaf->InverseTransformPoint({1, 0, 0}), {0, 0, 0});
    std::uint64_t version = leaf->TransformVersion();

    root->SetLocalPosition({0, 5, 0});  // leaf and mid dirty, nothing read since
    mid->SetLocalScale({2, 2, 2});
    root->SetLocalPosition({0, 7, 0});
    leaf->SetLocalPosition({3, 0, 0});
    EXPECT_NE(leaf->TransformVersion(), version);
    ExpectNear(leaf->Position(), {6, 7, 0});
    ExpectNear(mid->Position(), {0, 7, 0});
    ExpectNear(leaf->InverseTransformPoint({6, 7, 0}), {0, 0, 0});
    ExpectNear(mid->InverseTransformPoint({2, 7, 0}), {1, 0, 0});

    // Read the middle only, then move the root: the leaf, not read since, still follows.
    version = leaf->TransformVersion();
    root->SetLocalPosition({0, 0, 0});
    ExpectNear(mid->Position(), {0, 0, 0});
    root->SetLocalPosition({0, 1, 0});
    EXPECT_NE(leaf->TransformVersion(), version);
    ExpectNear(leaf->Position(), {6, 1, 0});
    ExpectNear(leaf->InverseTransformPoint({6, 1, 0}), {0, 0, 0});
}

TEST_F(SceneObjectTest, PathLookups) {
    SceneObject* root = world.Create("model_game");
    SceneObject* inMap = world.Create("InMap", root);
    SceneObject* lock = world.Create("MapLock", inMap);
    EXPECT_EQ(world.Find("/model_game"), root);
    EXPECT_EQ(world.Find("/model_game/InMap/MapLock"), lock);
    EXPECT_EQ(root->Find("InMap/MapLock"), lock);
    EXPECT_EQ(root->FindChild("InMap"), inMap);
    EXPECT_EQ(root->FindChild("MapLock"), nullptr) << "FindChild looks at direct children only";
    EXPECT_EQ(root->Find("InMap/Missing"), nullptr);
    EXPECT_EQ(world.Find("/nothing"), nullptr);
    EXPECT_EQ(lock->Path(), "/model_game/InMap/MapLock");
}

TEST_F(SceneObjectTest, DestroyTakesEffectAtEndOfFrame) {
    SceneObject* root = world.Create("root");
    SceneObject* child = world.Create("child", root);
    world.Create("grandchild", child);
    world.Destroy(child);
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(root->ChildCount(), 1) << "still attached until the frame ends";
    EXPECT_EQ(root->FindChild("child"), nullptr) << "but no longer found";
    runtime.Step();
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(world.ObjectCount(), 1u);
}

}  // namespace
}  // namespace engine
