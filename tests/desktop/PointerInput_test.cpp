/*
 * Checks the steps between raw window events and the pointer a frame reads. One maps window
 * coordinates to framebuffer pixels and back, the other latches button events until the next
 * sample. Both run from tables of cases, without opening a window.
 */
#include <gtest/gtest.h>

#include "engine/platform/desktop/PointerLatch.h"
#include "engine/platform/desktop/PointerMapping.h"

namespace engine::desktop {
namespace {

TEST(WindowToScreen, FlipsToBottomLeftOriginAndScalesToFramebufferPixels) {
    struct Case {
        const char* what;
        WindowMetrics metrics;
        double x, y;
        Vector2 expected;
    };
    // Metrics are window width and height, then framebuffer width and height. Each axis has its
    // own scale and y is flipped: at double density (100, 300) becomes (100 * 2, (960 - 300) * 2)
    // = (200, 1320).
    const Case cases[] = {
        {"top-left corner is the top row", {540, 960, 540, 960}, 0, 0, {0, 960}},
        {"bottom-left corner is the origin", {540, 960, 540, 960}, 0, 960, {0, 0}},
        {"a point in the middle", {540, 960, 540, 960}, 100, 300, {100, 660}},
        {"a double-density display doubles both axes", {540, 960, 1080, 1920}, 100, 300, {200, 1320}},
        {"framebuffer scaled on one axis only", {400, 800, 800, 800}, 10, 200, {20, 600}},
    };
    for (const Case& c : cases) {
        Vector2 p = WindowToScreen(c.x, c.y, c.metrics);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.what;
        double wx = 0, wy = 0;
        // The inverse must undo both flip and scale; the tolerance leaves room for the float
        // position in between.
        ScreenToWindow(p, c.metrics, wx, wy);
        EXPECT_NEAR(wx, c.x, 1e-3) << c.what << " (back to the window)";
        EXPECT_NEAR(wy, c.y, 1e-3) << c.what << " (back to the window)";
    }
}

TEST(PointerLatch, EachFrameSeesTheButtonAsItIsAndNoClickIsLost) {
    struct Step {
        std::vector<bool> events;  // button events between two frames
        bool expectedPressed;
    };
    struct Case {
        const char* what;
        std::vector<Step> frames;
    };
    const Case cases[] = {
        {"press held over frames, then released",
         {{{true}, true}, {{}, true}, {{false}, false}, {{}, false}}},
        {"press and release between two frames: pressed one frame, released the next",
         {{{true, false}, true}, {{}, false}}},
        {"two quick clicks in one gap count as one press", {{{true, false, true, false}, true}, {{}, false}}},
        {"release then press again in one gap stays pressed",
         {{{true}, true}, {{false, true}, true}, {{}, true}}},
    };
    for (const Case& c : cases) {
        PointerLatch latch;
        int frame = 0;
        // Sample is called exactly once per frame, after that gap's events, because reading moves
        // the latch on: after a press and release in one gap the first call says pressed and the
        // next says released.
        for (const Step& step : c.frames) {
            for (bool pressed : step.events) latch.ButtonEvent(pressed);
            EXPECT_EQ(latch.Sample().pressed, step.expectedPressed) << c.what << ", frame " << frame;
            ++frame;
        }
    }
}

TEST(PointerLatch, ReportsTheLatestPosition) {
    PointerLatch latch;
    // A press does not pin the position: the move after it wins.
    latch.Move({10, 20});
    latch.ButtonEvent(true);
    latch.Move({30, 40});
    PointerSample s = latch.Sample();
    EXPECT_TRUE(s.pressed);
    EXPECT_EQ(s.position, (Vector2{30, 40}));
}

}  // namespace
}  // namespace engine::desktop
