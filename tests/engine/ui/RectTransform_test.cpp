/*
 * Checks how anchors, pivot, sizeDelta and canvas scale turn into pixel rects. The screen size
 * enters through a HeadlessPlatform placed in RuntimeDesc before the Runtime is built; the Canvas
 * derives its scale and unit size from it, and each RectTransform is laid out inside its parent.
 * No frame is stepped, so all results must be available on demand right after the objects are
 * made. Screen y grows upward, and a Rect's x and y are its lower-left corner.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

void ExpectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    // A twentieth of a pixel allows for float rounding at coordinates in the thousands, yet still
    // catches a layout that is off by one pixel.
    constexpr float kEps = 0.05f;
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.width, expected.width, kEps) << what;
    EXPECT_NEAR(actual.height, expected.height, kEps) << what;
}

// The position is the offset of the pivot from the anchor point, not from the parent's origin.
// With anchors and pivot at {1, 1} and position {-20, -30}, the top-right corner of the rect lies
// 20 units left of and 30 below that of its parent.
SceneObject* MakeRect(World& world, const char* name, SceneObject* parent, Vector2 anchorMin,
                      Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta, Vector2 position) {
    SceneObject* o = world.Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = sizeDelta;
    o->SetLocalPosition({position.x, position.y, 0});
    return o;
}

// Each layout is built under a fresh canvas; `expected` gives its pixel rect for a screen W x H, worked
// out by hand from s = H / 1920 (pixels per unit) and the canvas width W / s.
struct LayoutCase {
    const char* name;
    // Returns the object to measure, which may be a grandchild of the canvas.
    std::function<SceneObject*(World&, SceneObject* canvas)> build;
    std::function<Rect(float W, float H)> expected;
};

TEST(RectTransformTest, ScreenRectsFollowAnchorsAtSeveralScreenSizes) {
    const LayoutCase cases[] = {
        {"centred fixed size",
         [](World& w, SceneObject* c) {
             return MakeRect(w, "a", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0});
         },
         [](float W, float H) {
             float s = H / 1920;
             return Rect{W / 2 - 100 * s, H / 2 - 50 * s, 200 * s, 100 * s};
         }},
        {"top-right corner with an inward offset",
         [](World& w, SceneObject* c) {
             return MakeRect(w, "b", c, {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-20, -30});
         },
         [](float W, float H) {
             float s = H / 1920;
             // At 540 x 960, s is 0.5, so this is {480, 920, 50, 25}.
             return Rect{W - 20 * s - 100 * s, H - 30 * s - 50 * s, 100 * s, 50 * s};
         }},
        {"bottom bar stretched across with margins",
         [](World& w, SceneObject* c) {
             return MakeRect(w, "c", c, {0, 0}, {1, 0}, {0.5f, 0}, {-40, 120}, {0, 10});
         },
         [](float W, float H) {
             float s = H / 1920;
             // With stretched x anchors the sizeDelta is added to the parent's width: -40 takes 20
             // units off each side because the pivot is centred. The y anchors coincide, so 120 is
             // the height itself.
             return Rect{20 * s, 10 * s, W - 40 * s, 120 * s};
         }},
        {"child in the corner of a scaled, offset parent",
         [](World& w, SceneObject* c) {
             SceneObject* parent =
                 MakeRect(w, "p", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {100, 0});
             // The scale doubles the child's offset and size but not the parent's own offset. At
             // 1080 x 1920 the child therefore starts at x = 540 + 100 - 400 + 20 = 260.
             parent->SetLocalScale({2, 2, 1});
             return MakeRect(w, "child", parent, {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 10});
         },
         [](float W, float H) {
             float s = H / 1920;
             // Parent pivot at centre + 100 units; its min corner is 200 own units (x2) away.
             return Rect{W / 2 + (100 - 400 + 20) * s, H / 2 + (-400 + 20) * s, 100 * s, 100 * s};
         }},
        {"stretched child fills a fixed parent minus its sizeDelta",
         [](World& w, SceneObject* c) {
             SceneObject* parent = MakeRect(w, "p", c, {0, 1}, {0, 1}, {0, 1}, {600, 300}, {0, 0});
             return MakeRect(w, "child", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0});
         },
         [](float, float H) {
             float s = H / 1920;
             // 600 - 100 by 300 - 100 leaves 500 x 200, with a margin of 50 on each side.
             return Rect{50 * s, H - 300 * s + 50 * s, 500 * s, 200 * s};
         }},
    };
    const Vector2 screens[] = {{1080, 1920}, {540, 960}, {1080, 2340}, {1200, 1600}};
    for (Vector2 screen : screens) {
        for (const LayoutCase& c : cases) {
            RuntimeDesc desc;
            desc.platform = std::make_unique<HeadlessPlatform>(screen);
            Runtime runtime(std::move(desc));
            SceneObject* canvas = runtime.GetWorld().Create("canvas");
            canvas->AddComponent<Canvas>();
            SceneObject* o = c.build(runtime.GetWorld(), canvas);
            std::string what = std::string(c.name) + " at " + std::to_string(int(screen.x)) + "x" +
                               std::to_string(int(screen.y));
            ExpectRectNear(o->GetComponent<RectTransform>()->ScreenRect(), c.expected(screen.x, screen.y),
                           what);
        }
    }
}

// Scale is the screen height over 1920, and the width in units is the screen width over that
// scale: 2340 / 1920 = 1.21875, and 1080 / 1.21875 = 886.154.
TEST(RectTransformTest, CanvasIsDesignHeightHighAndAsWideAsTheAspectGives) {
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 size;
    } cases[] = {
        {{1080, 1920}, 1.0f, {1080, 1920}},
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 2340}, 1.21875f, {886.154f, 1920}},  // a tall phone: narrower in canvas units
        {{1200, 1600}, 0.83333f, {1440, 1920}},
    };
    for (const Case& c : cases) {
        RuntimeDesc desc;
        desc.platform = std::make_unique<HeadlessPlatform>(c.screen);
        Runtime runtime(std::move(desc));
        auto* canvas = runtime.GetWorld().Create("canvas")->AddComponent<Canvas>();
        EXPECT_NEAR(canvas->Scale(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.01f);
    }
}

// The expected scale is the smaller of W / 1080 and H / 1920. For 1280 x 720 that is min(1.185,
// 0.375) = 0.375, and the canvas is 1280 / 0.375 = 3413.33 units wide.
TEST(RectTransformTest, CanvasWithADesignWidthGrowsTallerOnSlimScreens) {
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 size;
    } cases[] = {
        {{1080, 1920}, 1.0f, {1080, 1920}},
        {{1080, 2340}, 1.0f, {1080, 2340}},  // a tall phone keeps the width
        {{540, 1170}, 0.5f, {1080, 2340}},
        {{1280, 720}, 0.375f, {3413.33f, 1920}},  // wider than the design: the height rules
        {{1200, 1600}, 0.83333f, {1440, 1920}},
    };
    for (const Case& c : cases) {
        RuntimeDesc desc;
        desc.platform = std::make_unique<HeadlessPlatform>(c.screen);
        Runtime runtime(std::move(desc));
        SceneObject* root = runtime.GetWorld().Create("canvas");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->designWidth = 1080;
        EXPECT_NEAR(canvas->Scale(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.01f);
        // A child stretched over the canvas covers the whole screen, whatever the rule.
        SceneObject* full =
            MakeRect(runtime.GetWorld(), "full", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        ExpectRectNear(full->GetComponent<RectTransform>()->ScreenRect(), Rect{0, 0, c.screen.x, c.screen.y},
                       "full");
    }
}

TEST(RectTransformTest, SetSizeOnStretchedAnchorsKeepsAnchorsAndReachesTheSize) {
    Runtime runtime;
    World& world = runtime.GetWorld();
    SceneObject* canvas = world.Create("canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* parent =
        MakeRect(world, "p", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 200}, {0, 0});
    SceneObject* bar = MakeRect(world, "bar", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, 0}, {0, 0});
    auto* rt = bar->GetComponent<RectTransform>();
    ASSERT_NEAR(rt->Size().x, 400, 1e-3f);
    // The parent is 500 wide and the anchors stay put, so reaching 600 means that sizeDelta.x goes
    // from -100 to 100.
    rt->SetWidth(rt->Size().x * 1.5f);
    EXPECT_NEAR(rt->Size().x, 600, 1e-3f);
    EXPECT_NEAR(rt->Size().y, 200, 1e-3f);
    EXPECT_EQ(rt->anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax, (Vector2{1, 1}));
}

}  // namespace
}  // namespace engine
