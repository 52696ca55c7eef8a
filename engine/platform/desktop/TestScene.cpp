/*
 * Submits a hard-coded board, its blocks, a coin pile and an optional HUD to the renderers of a
 * SceneRenderer. It neither begins nor flushes them, so it has to run while a frame is open, as an
 * overlay does. The picture depends only on the arguments, and time affects nothing but the
 * pulsing glow, so equal arguments submit equal draws.
 */
#include "engine/platform/desktop/TestScene.h"

#include <cmath>
#include <cstdio>

namespace engine::desktop {

namespace {

// Takes 0xRRGGBB, with alpha passed separately. 0xF2994A becomes 242/255, 153/255 and 74/255, or
// about 0.95, 0.60 and 0.29.
Rgba Hex(unsigned v, float a = 1) {
    return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>(v & 0xFF) / 255.0f, a};
}

// Block colours for values 2^0 .. 2^12.
const unsigned kBlockColors[13] = {0xF2C94C, 0xF2994A, 0xEB5757, 0xBB6BD9, 0x2F80ED, 0x27AE60, 0x56CCF2,
                                   0xF78FB3, 0x6FCF97, 0x9B51E0, 0xE2B93B, 0x219653, 0xFFFFFF};

MeshDraw Box(Vector3 position, Vector3 scale, Rgba color, MeshShape shape = MeshShape::Box) {
    MeshDraw d;
    d.model = Matrix4::TRS(position, Quaternion::Identity(), scale);
    d.color = color;
    d.mesh = shape;
    return d;
}

}  // namespace

void UseTestSceneCamera(SceneRenderer& scene) {
    // Sets the fallback camera, so it has no effect while the world has a main camera.
    scene.SetFallbackCamera({0, 15.0f, -9.0f}, {0, 0, 0.2f}, 50);
}

void DrawTestScene(SceneRenderer& scene, int width, int height, float time, const TestSceneOptions& options) {
    WorldRenderer& w = scene.World3D();
    // Machine frame and floor.
    w.Submit(Box({0, -0.35f, 0}, {7.8f, 0.5f, 8.8f}, Hex(0x3A3F58)));
    w.Submit(Box({0, -0.08f, 0}, {7.2f, 0.1f, 8.2f}, Hex(0x252938)));
    // Cells.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 8; ++y) {
            // Centres the 7 x 8 grid on the origin with cells one unit apart: x runs from -3 to 3
            // and z from -3.5 to 3.5. The 0.92 scale leaves a narrow gap between neighbours. Cell
            // 0, 0 is the inlet and gets its own colour.
            Vector3 p{static_cast<float>(x) - 3.0f, 0, static_cast<float>(y) - 3.5f};
            Rgba c = (x == 0 && y == 0) ? Hex(0x2D9CDB) : Hex(0x323850);
            w.Submit(Box(p, {0.92f, 0.06f, 0.92f}, c, MeshShape::BevelBox));
        }
    // Blocks with values.
    struct Placed {
        // x and y are cell indices. power indexes kBlockColors and must stay within 0 to 12.
        int x, y, power;
        bool earning;
    };
    const Placed blocks[] = {{0, 0, 1, true},   {1, 0, 2, true}, {2, 0, 3, true},   {3, 0, 0, true},
                             {4, 0, 4, true},   {5, 0, 5, true}, {6, 0, 6, true},   {0, 1, 7, true},
                             {0, 2, 8, true},   {1, 1, 9, true}, {3, 3, 10, false}, {5, 4, 11, false},
                             {2, 5, 12, false}, {6, 6, 1, false}};
    for (const Placed& b : blocks) {
        Rgba c = Hex(kBlockColors[b.power]);
        // Uses the same cell-to-world offsets as the cells above. Earning blocks sit 0.05 higher
        // and add 22% of their colour as light; the others are darkened to 55%.
        Vector3 p{static_cast<float>(b.x) - 3.0f, b.earning ? 0.3f : 0.25f, static_cast<float>(b.y) - 3.5f};
        MeshDraw d = Box(p, {0.88f, 0.42f, 0.88f}, c, MeshShape::BevelBox);
        if (b.earning)
            d.emission = {c.r * 0.22f, c.g * 0.22f, c.b * 0.22f, 0};
        else
            d.color = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1};
        w.Submit(d);
    }
    // Pipe from the inlet to the coin pile.
    w.Submit(Box({-3.9f, 0.25f, -3.5f}, {0.8f, 0.3f, 0.3f}, Hex(0x8A93B5), MeshShape::Cylinder));
    // Coin pile beside the machine.
    for (int i = 0; i < options.coins; ++i) {
        // Each coin turns by a fixed angle, and its radius grows with the square root of its
        // index, which spreads the coins evenly over the area. The height rises by 0.06 after
        // every 48 coins: coin 100 has a radius of 0.12 * 10 = 1.2 and is in layer 2, at 0.02 +
        // 0.12 = 0.14. The factors 0.5 and 0.35 then flatten the circle into an ellipse.
        float a = static_cast<float>(i) * 2.39996f;
        float r = 0.12f * std::sqrt(static_cast<float>(i));
        float layer = static_cast<float>(i / 48);
        Vector3 p{-3.0f + r * std::cos(a) * 0.5f + 0.0f, 0.02f + 0.06f * layer,
                  -5.2f + r * std::sin(a) * 0.35f};
        MeshDraw d = Box(p, {0.3f, 0.05f, 0.3f}, Hex(0xF2C94C), MeshShape::Cylinder);
        d.emission = {0.08f, 0.06f, 0.0f, 0};
        w.Submit(d);
    }
    // A translucent glow over the inlet.
    MeshDraw glow = Box({-3.0f, 0.55f, -3.5f}, {1.1f, 0.02f, 1.1f},
                        Hex(0x56CCF2, 0.35f + 0.15f * std::sin(time * 4)), MeshShape::Box);
    // The alpha set above swings between 0.20 and 0.50, so the plate needs blending; unlit keeps
    // the light from changing its colour.
    glow.transparent = true;
    glow.unlit = true;
    w.Submit(glow);

    if (!options.hud) return;
    UiRenderer& ui = scene.Ui();
    // Sizes follow the height alone. At a height of 960 the scale is 0.5, and the 660-unit top bar
    // is 330 pixels wide. The y axis points up, so H minus an offset is measured from the top
    // edge.
    const float s = static_cast<float>(height) / 1920.0f;  // canvas units to pixels
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // Top bar with the coin counter.
    ui.DrawImage({.rect = {W * 0.5f - 330 * s, H - 230 * s, W * 0.5f + 330 * s, H - 90 * s},
                  .color = Hex(0x000000, 0.45f),
                  .cornerRadius = 70 * s});
    ui.DrawText({.rect = {W * 0.5f - 330 * s, H - 230 * s, W * 0.5f + 330 * s, H - 90 * s},
                 .text = "$2.0K",
                 .size = 110 * s,
                 .color = Hex(0xFFD54A),
                 .outlineWidth = 4 * s,
                 .outlineColor = Hex(0x5A3A00, 0.9f)});
    // Settings (left) and rank (right).
    ui.DrawImage({.rect = {40 * s, H - 200 * s, 160 * s, H - 80 * s},
                  .color = Hex(0xFFFFFF, 0.9f),
                  .cornerRadius = 60 * s});
    ui.DrawImage({.rect = {W - 220 * s, H - 200 * s, W - 40 * s, H - 80 * s},
                  .color = Hex(0x9B51E0),
                  .cornerRadius = 30 * s});
    ui.DrawText({.rect = {W - 220 * s, H - 200 * s, W - 40 * s, H - 80 * s},
                 .text = "#12",
                 .size = 64 * s,
                 .color = Hex(0xFFFFFF)});
    // Three tool buttons at the bottom.
    const char* labels[3] = {"$100", "FREE", "TOOLS"};
    const unsigned colors[3] = {0x27AE60, 0x2F80ED, 0xF2994A};
    for (int i = 0; i < 3; ++i) {
        // The middle button is centred and its neighbours are 330 units to either side; with
        // buttons 300 wide this leaves gaps of 30.
        float cx = W * 0.5f + static_cast<float>(i - 1) * 330 * s;
        UiRect r{cx - 150 * s, 70 * s, cx + 150 * s, 250 * s};
        // The shadow is the same shape moved down 10 units, submitted first so that the button
        // covers most of it.
        ui.DrawImage({.rect = {r.x0, r.y0 - 10 * s, r.x1, r.y1 - 10 * s},
                      .color = Hex(0x000000, 0.35f),
                      .cornerRadius = 40 * s});
        ui.DrawImage({.rect = r, .color = Hex(colors[i]), .cornerRadius = 40 * s});
        ui.DrawText({.rect = r,
                     .text = labels[i],
                     .size = 72 * s,
                     .color = Hex(0xFFFFFF),
                     .outlineWidth = 3 * s,
                     .outlineColor = Hex(0x000000, 0.35f)});
    }
    // A radial countdown and a horizontal bar.
    ui.DrawImage({.rect = {W - 200 * s, 320 * s, W - 60 * s, 460 * s},
                  .color = Hex(0x000000, 0.4f),
                  .cornerRadius = 70 * s});
    // Inset by 10 units from the dark disc, which stays visible as a rim. The radius is half the
    // 120-unit side, so the square becomes a circle.
    ui.DrawImage({.rect = {W - 190 * s, 330 * s, W - 70 * s, 450 * s},
                  .color = Hex(0x56CCF2),
                  .cornerRadius = 60 * s,
                  .fill = FillMethod::Radial360,
                  .fillAmount = 0.65f,
                  .fillOrigin = 2});
    ui.DrawImage(
        {.rect = {60 * s, 300 * s, 560 * s, 340 * s}, .color = Hex(0x000000, 0.4f), .cornerRadius = 20 * s});
    // Repeats the rectangle of the track beneath; a fill of 0.4 covers 200 of its 500 units.
    ui.DrawImage({.rect = {60 * s, 300 * s, 560 * s, 340 * s},
                  .color = Hex(0x6FCF97),
                  .cornerRadius = 20 * s,
                  .fill = FillMethod::Horizontal,
                  .fillAmount = 0.4f});
    ui.DrawText({.rect = {60 * s, 350 * s, 1020 * s, 420 * s},
                 .text = "Tap blocks to earn. Merge equals in a slot!",
                 .size = 40 * s,
                 .color = Hex(0xE0E4F5),
                 .align = TextAlign::MiddleLeft});
}

}  // namespace engine::desktop
