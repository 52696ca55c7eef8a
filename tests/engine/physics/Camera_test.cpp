/*
 * Checks that the camera's conversions between world and screen agree with each other, with its
 * render matrices and with physics raycasts. Screen points carry pixels in x and y and the depth
 * along the view in z, which is what makes the way back to the world unique. The camera takes its
 * pose from its scene object and its pixel size from the headless screen, so tests change those
 * and convert again. The last test covers which camera counts as the main one as cameras are
 * flagged, disabled, deactivated and destroyed.
 */
#include "engine/physics/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

// One absolute tolerance serves both world units and pixels.
constexpr float kEps = 2e-3f;

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

class CameraTest : public ::testing::Test {
protected:
    Runtime runtime;
    // Bound to the runtime declared above it; members are initialised in declaration order, so
    // runtime must stay first.
    World& world = runtime.GetWorld();

    Camera* MakeCamera(Vector3 position, Quaternion rotation, const char* name = "camera") {
        SceneObject* o = world.Create(name);
        o->SetLocalPosition(position);
        o->SetLocalRotation(rotation);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ProjectsWithOriginBottomLeftAndDepthAlongTheView) {
    runtime.Headless()->SetScreenSize({1080, 1920});
    Camera* cam = MakeCamera({0, 0, 0}, Quaternion::Identity());
    // Half the visible height at depth 5: 5 * tan(30) is about 2.887. The width follows from the
    // aspect ratio, 2.887 * 1080 / 1920, about 1.624, so a point at x = 1.624 and depth 5 lands on
    // pixel column 1080.
    const float halfH = 5 * std::tan(30 * kDeg2Rad);  // default 60 degree vertical field of view
    const float halfW = halfH * 1080.0f / 1920.0f;
    struct Case {
        const char* what;
        Vector3 world;
        Vector3 screen;
    };
    const Case cases[] = {
        {"straight ahead: the centre", {0, 0, 5}, {540, 960, 5}},
        {"top edge", {0, halfH, 5}, {540, 1920, 5}},
        {"bottom-left corner", {-halfW, -halfH, 5}, {0, 0, 5}},
        {"right edge", {halfW, 0, 5}, {1080, 960, 5}},
        {"twice as far, twice the offset: same pixel", {2 * halfW, 0, 10}, {1080, 960, 10}},
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, c.what);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, WorldScreenWorldRoundTrip) {
    runtime.Headless()->SetScreenSize({540, 960});
    // A board-like camera: above and behind, looking down at 50 degrees, slightly turned.
    Camera* cam = MakeCamera({0.5f, 9, -6}, Quaternion::Euler(50, 10, 0));
    const Vector3 points[] = {{0, 0, 0}, {3, 0.17f, 2}, {-2.5f, 0, -1}, {0.3f, 1.2f, 4}};
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 p : points) {
            const char* what = ortho ? "orthographic" : "perspective";
            Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0) << what;
            // s still holds the depth in z; with the pixel alone, any point along the ray would be
            // a valid answer.
            ExpectNear(cam->ScreenToWorldPoint(s), p, what);

            // The ray through the projected pixel passes through the point, away from the camera.
            Ray ray = cam->ScreenPointToRay({s.x, s.y});
            // For a unit direction this is the distance along the ray to the place nearest p.
            // GetPoint(along) equals p only if the ray really runs through p.
            float along = Dot(p - ray.origin, ray.direction);
            EXPECT_GT(along, 0) << what;
            ExpectNear(ray.GetPoint(along), p, what);
            EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClip, kEps)
                << "starts on the near plane";
        }
    }
}

TEST_F(CameraTest, RenderMatricesAgreeWithScreenPoints) {
    // A renderer draws with ViewMatrix and ProjectionMatrix; picking uses WorldToScreenPoint.
    // They must put a point on the same pixel.
    Camera* cam = MakeCamera({-1, 7, -5}, Quaternion::Euler(40, -15, 5));
    const Vector2 size = cam->ScreenSize();
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{2, 0.5f, 3}, Vector3{-3, 1, -1}}) {
            // The view matrix applies first, then the projection. The result runs from -1 to 1
            // across the screen, so the lines below map -1 to pixel 0, 0 to the middle and 1 to
            // the full size.
            Vector3 ndc = (cam->ProjectionMatrix() * cam->ViewMatrix()).MultiplyPoint(p);
            Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_NEAR((ndc.x + 1) * 0.5f * size.x, s.x, 0.05f) << (ortho ? "orthographic" : "perspective");
            EXPECT_NEAR((ndc.y + 1) * 0.5f * size.y, s.y, 0.05f) << (ortho ? "orthographic" : "perspective");
            // Depth is compared without a sign change: view space has +z pointing ahead of the
            // camera, the same as the screen point's z.
            EXPECT_NEAR(cam->ViewMatrix().MultiplyPoint3x4(p).z, s.z, kEps);
        }
    }
}

TEST_F(CameraTest, ScreenRayHitsTheColliderUnderThePixel) {
    Camera* cam = MakeCamera({0, 10, -8}, Quaternion::Euler(55, 0, 0));
    SceneObject* target = world.Create("target");
    target->SetLocalPosition({1.5f, 0, 1});
    target->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    // The second box mirrors the target in x, so a projection or ray with left and right swapped
    // would hit the wrong object rather than nothing.
    SceneObject* other = world.Create("other");
    other->SetLocalPosition({-1.5f, 0, 1});
    other->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};

    Vector3 s = cam->WorldToScreenPoint(target->Position());
    RaycastHit hit;
    // The target is about 13.5 units from the camera, well within the limit of 32.
    ASSERT_TRUE(runtime.GetPhysics().Raycast(cam->ScreenPointToRay({s.x, s.y}), 32, LayerMask::kAll, hit));
    EXPECT_EQ(hit.object, target);
}

TEST_F(CameraTest, FollowsItsObjectAndTheScreenSize) {
    Camera* cam = MakeCamera({0, 0, 0}, Quaternion::Identity());
    Vector3 before = cam->WorldToScreenPoint({1, 1, 5});
    cam->Owner()->SetLocalPosition({1, 1, 0});
    ExpectNear(cam->WorldToScreenPoint({1, 1, 5}), {540, 960, 5}, "moved under the point");
    cam->Owner()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    EXPECT_LT(cam->WorldToScreenPoint({1, 1, 5}).z, 0) << "turned away";
    // The pose goes back to where "before" was measured, so the screen size is the only
    // difference. The point sits about 332.6 pixels right of and above the centre on a 1080 x 1920
    // screen, at (872.6, 1292.6), and both coordinates must double.
    cam->Owner()->SetLocalPosition({0, 0, 0});
    cam->Owner()->SetLocalRotation(Quaternion::Identity());
    runtime.Headless()->SetScreenSize({2160, 3840});
    Vector3 after = cam->WorldToScreenPoint({1, 1, 5});
    EXPECT_NEAR(after.x, before.x * 2, kEps);
    EXPECT_NEAR(after.y, before.y * 2, kEps);
}

TEST_F(CameraTest, MainCameraLookup) {
    Physics& physics = runtime.GetPhysics();
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* a = MakeCamera({}, {}, "a");
    Camera* b = MakeCamera({}, {}, "b");
    EXPECT_EQ(Camera::Main(), a) << "first enabled camera";
    b->isMain = true;
    EXPECT_EQ(physics.MainCamera(), b) << "flagged main wins";
    b->SetEnabled(false);
    EXPECT_EQ(physics.MainCamera(), a);
    // The component on a stays enabled; an inactive owner is enough to rule the camera out.
    a->Owner()->SetActive(false);
    EXPECT_EQ(physics.MainCamera(), nullptr);
    // b is enabled and flagged again, so it would win if it still existed. The null result below
    // therefore comes from its destruction.
    b->SetEnabled(true);
    world.Destroy(b->Owner());
    runtime.Step();
    EXPECT_EQ(physics.MainCamera(), nullptr);
    // The remaining entry is a: an inactive camera stays registered even though it cannot be the
    // main one.
    EXPECT_EQ(physics.Cameras().size(), 1u);
}

}  // namespace
}  // namespace engine
