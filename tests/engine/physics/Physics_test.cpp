/*
 * Casts rays at box colliders and checks which box is hit, how far away, and with what point and
 * normal. The boxes are placed through their scene objects, so the tests also cover how position,
 * rotation, scale, parents, layers and active state reach the physics query. Raycasts run straight
 * after a change, with no Step between, so a query must see the current state of the world. Most
 * expected distances follow from a unit box, whose faces lie 0.5 from its centre.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"

namespace engine {
namespace {

constexpr float kPhysicsEps = 1e-4f;

class PhysicsTest : public ::testing::Test {
protected:
    Runtime runtime;
    World& world = runtime.GetWorld();
    Physics& physics = runtime.GetPhysics();

    // The position is local to the parent when one is given. The collider keeps its default size,
    // a unit cube.
    BoxCollider* Box(const char* name, Vector3 position, int layer = 0, SceneObject* parent = nullptr) {
        SceneObject* o = world.Create(name, parent);
        o->SetLocalPosition(position);
        o->SetLayer(layer);
        return o->AddComponent<BoxCollider>();
    }
    // A miss is reported as "none", so no box in these tests may use that name.
    const char* HitName(const Ray& ray, float maxDistance = Physics::kInfinity,
                        std::uint32_t mask = LayerMask::kAll) {
        RaycastHit hit;
        return physics.Raycast(ray, maxDistance, mask, hit) ? hit.object->Name().c_str() : "none";
    }
};

TEST_F(PhysicsTest, NearestHitWithinMaskAndDistance) {
    // Created far first, so the nearest is not simply the first registered.
    Box("far", {0, 0, 10}, 9);
    Box("near", {0, 0, 5}, 8);
    const Ray ray({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* what;
        std::uint32_t mask;
        float maxDistance;
        const char* expected;
    };
    const Case cases[] = {
        {"every layer: the nearer box", LayerMask::kAll, Physics::kInfinity, "near"},
        {"only the far box's layer", LayerMask::Bit(9), Physics::kInfinity, "far"},
        {"both layers in the mask", LayerMask::Bit(8) | LayerMask::Bit(9), Physics::kInfinity, "near"},
        {"a layer nobody is on", LayerMask::Bit(10), Physics::kInfinity, "none"},
        {"empty mask", LayerMask::kNone, Physics::kInfinity, "none"},
        {"the near face lies beyond the limit", LayerMask::kAll, 4.49f, "none"},
        {"the limit reaches the near face exactly", LayerMask::kAll, 4.5f, "near"},
        {"far layer, limit short of its face", LayerMask::Bit(9), 9.4f, "none"},
    };
    // The near box is centred at 5, so its face is at 4.5: a limit of 4.49 misses and 4.5 hits,
    // which makes the limit inclusive. The far face is at 9.5, out of reach for 9.4.
    for (const Case& c : cases) EXPECT_STREQ(HitName(ray, c.maxDistance, c.mask), c.expected) << c.what;

    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 4.5f, kPhysicsEps);
    EXPECT_NEAR(hit.point.z, 4.5f, kPhysicsEps);
    // The normal points back towards the ray's origin, against the direction of travel.
    EXPECT_NEAR(hit.normal.z, -1.0f, kPhysicsEps);
    EXPECT_EQ(hit.collider->Layer(), 8);
    EXPECT_FALSE(physics.Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit)) << "boxes behind the origin are not hit";
}

TEST_F(PhysicsTest, SkipsCollidersThatCannotBeHit) {
    struct Case {
        const char* what;
        std::function<void(BoxCollider* nearBox)> spoil;
    };
    // The first four cases take the near box out of play and the last two move it. Raising the
    // parent by 3 puts the box between y = 2.5 and 3.5, clear of a ray along y = 0.
    const Case cases[] = {
        {"object inactive", [](BoxCollider* b) { b->Owner()->SetActive(false); }},
        {"parent inactive", [](BoxCollider* b) { b->Owner()->Parent()->SetActive(false); }},
        {"collider disabled", [](BoxCollider* b) { b->SetEnabled(false); }},
        {"object destroyed this frame", [this](BoxCollider* b) { world.Destroy(b->Owner()); }},
        {"object moved out of the ray",
         [](BoxCollider* b) {
             b->Owner()->SetLocalPosition({3, 0, 5});
         }},
        {"parent moved out of the ray",
         [](BoxCollider* b) {
             b->Owner()->Parent()->SetLocalPosition({0, 3, 0});
         }},
    };
    for (const Case& c : cases) {
        // Runtime::Current() is the fixture's runtime, so this empties the same world the boxes go
        // into. Without it, boxes left from the previous case could be hit instead.
        Runtime::Current().GetWorld().ClearNonPersistent();
        Box("far", {0, 0, 10});
        SceneObject* parent = world.Create("parent");
        BoxCollider* nearBox = Box("near", {0, 0, 5}, 0, parent);
        const Ray ray({0, 0, 0}, {0, 0, 1});
        ASSERT_STREQ(HitName(ray), "near") << c.what;  // also fills the collider's transform cache
        c.spoil(nearBox);
        // Expecting "far" rather than "none" shows that the change removed just the near box and
        // left the ray and the other box working.
        EXPECT_STREQ(HitName(ray), "far") << c.what;
    }
    world.ClearNonPersistent();
    // The list is empty without a Step, so clearing the world unregisters colliders at once.
    EXPECT_TRUE(physics.Colliders().empty()) << "destroyed colliders leave the physics list";
}

TEST_F(PhysicsTest, BoxFollowsRotationScaleAndCentre) {
    // Rays straight down from y = 10 onto a unit box at the origin, placed in different ways.
    struct Case {
        const char* what;
        std::function<void(BoxCollider*)> place;
        float x, z;          // where the ray comes down
        // The distance is 10 minus the height of the top face: a unit box tops out at 0.5, giving
        // 9.5.
        float expectedDist;  // negative: no hit
    };
    // Turned by 45 degrees, the box reaches sqrt(0.5), about 0.707, along x, so 0.65 hits. The
    // point (0.45, 0.45) is about 0.636 from the centre towards a face that is now only 0.5 away,
    // so it misses.
    const Case cases[] = {
        {"plain box, inside", [](BoxCollider*) {}, 0.4f, 0.4f, 9.5f},
        {"plain box, outside", [](BoxCollider*) {}, 0.6f, 0, -1},
        {"turned 45 about y: the corner reaches further on x",
         [](BoxCollider* b) { b->Owner()->SetLocalRotation(Quaternion::Euler(0, 45, 0)); }, 0.65f, 0, 9.5f},
        {"turned 45 about y: the old corner is empty",
         [](BoxCollider* b) { b->Owner()->SetLocalRotation(Quaternion::Euler(0, 45, 0)); }, 0.45f, 0.45f, -1},
        {"stretched on x",
         [](BoxCollider* b) {
             b->Owner()->SetLocalScale({4, 1, 1});
         },
         1.9f, 0, 9.5f},
        {"stretched on x then turned 90 about y: long along z",
         [](BoxCollider* b) {
             // Scale acts along the box's own axes before rotation, whatever the order of these
             // calls. The half length of 2 therefore ends up on world z, where 1.9 hits, and
             // leaves 0.5 on x, where 1.9 misses.
             b->Owner()->SetLocalScale({4, 1, 1});
             b->Owner()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
         },
         0, 1.9f, 9.5f},
        {"stretched on x then turned 90 about y: short along x",
         [](BoxCollider* b) {
             b->Owner()->SetLocalScale({4, 1, 1});
             b->Owner()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
         },
         1.9f, 0, -1},
        {"tall box: the top face is higher",
         [](BoxCollider* b) {
             b->Owner()->SetLocalScale({1, 3, 1});
         },
         0, 0, 8.5f},
        {"collider size and centre in local units, scaled by the object",
         [](BoxCollider* b) {
             // Scaling by 2 applies to both centre and size: the centre moves to z = 2 and the box
             // becomes 2 x 4 x 2. It spans z from 1 to 3 and tops out at y = 2, so the ray at
             // (0.9, 2.9) hits after 8.
             b->center = {0, 0, 1};
             b->size = {1, 2, 1};
             b->Owner()->SetLocalScale({2, 2, 2});
         },
         0.9f, 2.9f, 8},
        {"tipped over 90 about x: still a unit cube",
         [](BoxCollider* b) { b->Owner()->SetLocalRotation(Quaternion::Euler(90, 0, 0)); }, 0.4f, -0.4f,
         9.5f},
        {"zero scale: nothing to hit",
         [](BoxCollider* b) {
             // The box has no thickness on x and its scale cannot be inverted. The ray runs within
             // the flat box's plane, and must still report a miss.
             b->Owner()->SetLocalScale({0, 1, 1});
         },
         0, 0, -1},
    };
    for (const Case& c : cases) {
        world.ClearNonPersistent();
        BoxCollider* box = Box("box", {0, 0, 0});
        c.place(box);
        RaycastHit hit;
        bool didHit = physics.Raycast(Ray({c.x, 10, c.z}, {0, -1, 0}), 100, LayerMask::kAll, hit);
        EXPECT_EQ(didHit, c.expectedDist >= 0) << c.what;
        // Distance, point and normal mean something only after a hit; a wrong hit or miss has
        // already been reported above.
        if (didHit && c.expectedDist >= 0) {
            EXPECT_NEAR(hit.distance, c.expectedDist, kPhysicsEps) << c.what;
            EXPECT_NEAR(hit.point.y, 10 - c.expectedDist, kPhysicsEps) << c.what;
            // The normal must be in world space: for the box tipped over about x, the face on top
            // is one of its local z faces.
            EXPECT_NEAR(hit.normal.y, 1, kPhysicsEps) << c.what;
        }
    }
}

TEST_F(PhysicsTest, ScaledParentCarriesTheBox) {
    SceneObject* parent = world.Create("parent");
    parent->SetLocalScale({2, 2, 2});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // The child's centre lands at (0, 0, -2) and its edges are 2 long, so it spans z from -3 to -1
    // with its top at y = 1. The ray at z = -2.9 hits after 9, and the one at z = -0.9 passes just
    // outside.
    BoxCollider* child = Box("child", {1, 0, 0}, 0, parent);  // local +x lands on world -z, doubled
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Ray({0.9f, 10, -2.9f}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider, child);
    EXPECT_NEAR(hit.distance, 9, kPhysicsEps);
    EXPECT_FALSE(physics.Raycast(Ray({0.9f, 10, -0.9f}, {0, -1, 0}), hit));
}

TEST_F(PhysicsTest, RayStartingInsideABoxPassesThroughIt) {
    Box("around", {0, 0, 0});
    Box("ahead", {0, 0, 5});
    // The origin lies inside "around". Neither its inside nor its exit face at z = 0.5 counts as a
    // hit, so the ray goes on to the next box. Starting at z = -1 it meets the outer face at z =
    // -0.5.
    EXPECT_STREQ(HitName(Ray({0, 0, 0}, {0, 0, 1})), "ahead");
    EXPECT_STREQ(HitName(Ray({0, 0, -1}, {0, 0, 1})), "around");
}

TEST_F(PhysicsTest, ColliderCopiedFromTemplateIsHitWhereTheCopyIs) {
    BoxCollider* templ = Box("templ", {0, 0, 0});
    templ->Owner()->SetActive(false);
    templ->Owner()->SetTag("Block");
    SceneObject* copy = world.Instantiate(*templ->Owner());
    // The source object is inactive, so the copy is activated explicitly before it is expected to
    // be hit.
    copy->SetActive(true);
    copy->SetLocalPosition({0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.object, copy);
    EXPECT_TRUE(hit.collider->CompareTag("Block"));
    // The inactive template still counts here: inactive colliders stay registered, and it is the
    // raycast that passes over them.
    EXPECT_EQ(physics.Colliders().size(), 2u);
}

}  // namespace
}  // namespace engine
