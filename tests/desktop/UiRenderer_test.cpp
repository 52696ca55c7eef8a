#include "engine/platform/desktop/UiRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::desktop {
namespace {

// How the screen's images are gathered into draws: a later image may join an earlier draw of its
// kind only past draws it does not overlap, so the picture is the same as drawing in order.
// Gathering needs no GL context; each image's red byte names it.
struct Box {
    int id;
    float x0, y0, x1, y1;
    char kind;  // 's' plain colour, 'r' radial fill, 'a' / 'b' two sprite textures
};

ImageDraw ImageOf(const Box& b) {
    ImageDraw d;
    d.rect = {b.x0, b.y0, b.x1, b.y1};
    d.color = {static_cast<float>(b.id) / 255.0f, 0, 0, 1};
    if (b.kind == 'r') {
        d.fill = FillMethod::Radial360;
        d.fillAmount = 0.5f;
    }
    if (b.kind == 'a') d.texture = 11;
    if (b.kind == 'b') d.texture = 12;
    return d;
}

TEST(UiRendererBatches, ImagesJoinAnEarlierDrawOnlyPastWhatTheyDoNotOverlap) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<std::vector<int>> draws;
    };
    const Case cases[] = {
        {"apart: one draw per kind",
         {{1, 0, 0, 10, 10, 's'}, {2, 20, 0, 30, 10, 'r'}, {3, 40, 0, 50, 10, 's'}, {4, 60, 0, 70, 10, 'r'}},
         {{1, 3}, {2, 4}}},
        {"over the fill in between: a draw of its own after it",
         {{1, 0, 0, 10, 10, 's'}, {2, 5, 5, 15, 15, 'r'}, {3, 12, 12, 20, 20, 's'}},
         {{1}, {2}, {3}}},
        {"over the first but not the fill: joins the first draw, after it",
         {{1, 0, 0, 10, 10, 's'}, {2, 20, 0, 30, 10, 'r'}, {3, 2, 2, 8, 8, 's'}},
         {{1, 3}, {2}}},
        {"edges that touch count as overlapping",
         {{1, 0, 0, 10, 10, 's'}, {2, 10, 0, 20, 10, 'r'}, {3, 20, 0, 30, 10, 's'}},
         {{1}, {2}, {3}}},
        {"stops at the first overlap, even past a draw of its kind further back",
         {{1, 0, 0, 10, 10, 'a'}, {2, 20, 0, 30, 10, 'b'}, {3, 40, 0, 50, 10, 's'}, {4, 22, 2, 28, 8, 'a'}},
         {{1}, {2}, {3}, {4}}},
        {"sprites of different textures are different kinds",
         {{1, 0, 0, 10, 10, 'a'}, {2, 20, 0, 30, 10, 'b'}, {3, 40, 0, 50, 10, 'a'}},
         {{1, 3}, {2}}},
    };
    for (const Case& c : cases) {
        UiRenderer ui;
        ui.Begin(100, 100, 0);
        for (const Box& b : c.boxes) ui.DrawImage(ImageOf(b));
        EXPECT_EQ(ui.PendingBatches(), c.draws) << c.what;
    }
}

TEST(UiRendererBatches, InTheWorldDrawsKeepTheirOrder) {
    // Depth-tested in 3D: apart on the page is not apart on the screen.
    UiRenderer ui;
    ui.BeginWorld(Matrix4(), 0);
    for (const Box& b : {Box{1, 0, 0, 10, 10, 's'}, Box{2, 20, 0, 30, 10, 'r'}, Box{3, 40, 0, 50, 10, 's'},
                         Box{4, 60, 0, 70, 10, 's'}})
        ui.DrawImage(ImageOf(b));
    EXPECT_EQ(ui.PendingBatches(), (std::vector<std::vector<int>>{{1}, {2}, {3, 4}}));
}

TEST(UiRendererBatches, ANewFrameStartsFromNoDraws) {
    UiRenderer ui;
    ui.Begin(100, 100, 0);
    ui.DrawImage(ImageOf({1, 0, 0, 10, 10, 's'}));
    ui.DrawImage(ImageOf({2, 20, 0, 30, 10, 'r'}));
    ui.Begin(100, 100, 0);
    ui.DrawImage(ImageOf({3, 0, 0, 10, 10, 'r'}));
    ui.DrawImage(ImageOf({4, 5, 5, 15, 15, 's'}));
    EXPECT_EQ(ui.PendingBatches(), (std::vector<std::vector<int>>{{3}, {4}}));
}

}  // namespace
}  // namespace engine::desktop
