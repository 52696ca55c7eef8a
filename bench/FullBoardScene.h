#pragma once
// The drawing benchmarks' scene: the board scene with a block on every one of the 56 cells and 192
// coins on the pile, and a HUD canvas with images and texts. The desktop's bench_render and the
// browser's render page draw the same thing, so their figures compare.

#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace bench {

using namespace engine;

inline SceneObject* UiBox(World& world, SceneObject* parent, const char* name, Vector2 anchor,
                          Vector2 position, Vector2 size, Color color, float radius, const char* label,
                          float fontSize) {
    SceneObject* o = world.Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchor(anchor);
    rt->sizeDelta = size;
    o->SetLocalPosition({position.x, position.y, 0});
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    if (label) {
        SceneObject* t = world.Create("Text", o);
        auto* text = t->AddComponent<Text>();
        text->text = label;
        text->fontSize = fontSize;
        text->color = Color::White();
    }
    return o;
}

inline void BuildHud(World& world) {
    SceneObject* root = world.Create("ScreenCanvas");
    root->AddComponent<Canvas>();
    UiBox(world, root, "Money", {0.5f, 1}, {0, -160}, {660, 140}, {0, 0, 0, 0.45f}, 70, "$12.5K", 110);
    UiBox(world, root, "Setting", {0, 1}, {100, -140}, {120, 120}, {1, 1, 1, 0.9f}, 60, nullptr, 0);
    UiBox(world, root, "Rank", {1, 1}, {-130, -140}, {180, 120}, {0.6f, 0.32f, 0.88f, 1}, 30, "#12", 64);
    const char* labels[3] = {"$1.2K", "FREE", "TOOLS"};
    for (int i = 0; i < 3; ++i) {
        float x = static_cast<float>(i - 1) * 330;
        UiBox(world, root, "Shadow", {0.5f, 0}, {x, 150}, {300, 180}, {0, 0, 0, 0.35f}, 40, nullptr, 0);
        SceneObject* b = UiBox(world, root, "Button", {0.5f, 0}, {x, 160}, {300, 180},
                               {0.15f, 0.68f, 0.38f, 1}, 40, labels[i], 72);
        SceneObject* fill = world.Create("Fill", b);
        auto* rt = fill->AddComponent<RectTransform>();
        rt->sizeDelta = {80, 80};
        fill->SetLocalPosition({110, 60, 0});
        auto* image = fill->AddComponent<Image>();
        image->fillMethod = FillMethod::Radial;
        image->fillAmount = 0.4f + 0.2f * static_cast<float>(i);
        image->cornerRadius = 40;
    }
}

// A block on every cell and a full coin pile, from the scene's own templates: each row is tiled by
// blocks of 3, 2, 1 and 1 cells (values 4, 2, 1, 1), in a different order on every other row.
inline void FillBoard(World& world) {
    SceneObject* templates = world.Find("/model_game/Prefab/Block");
    SceneObject* earning = world.Find("/model_game/block_parent/enable_monry_parent");
    SceneObject* coinTemplate = world.Find("/model_game/Prefab/money");
    SceneObject* pile = world.Find("/model_game/money_parent");
    if (!templates || !earning || !coinTemplate || !pile) return;
    struct Piece {
        const char* value;
        int cells;
        float startX;  // offset from the pivot to the base cell, along the columns
    };
    const Piece pieces[3] = {{"4", 3, -0.19f}, {"2", 2, -0.095f}, {"1", 1, 0}};
    const int rowA[4] = {0, 1, 2, 2}, rowB[4] = {2, 1, 0, 2};
    for (int y = 0; y < 8; ++y) {
        int x = 0;
        for (int k = 0; k < 4; ++k) {
            const Piece& piece = pieces[(y % 2 ? rowB : rowA)[k]];
            char cell[48];
            std::snprintf(cell, sizeof cell, "/model_game/KeyboardSlots/%d_%d", x, y);
            SceneObject* slot = world.Find(cell);
            SceneObject* templ = templates->FindChild(piece.value);
            x += piece.cells;
            if (!slot || !templ) continue;
            SceneObject* block = world.Instantiate(*templ, earning);
            Vector3 base = slot->Position();
            block->SetPosition({base.x + piece.startX, 0.05f, base.z});
        }
    }
    for (int i = 0; i < 192; ++i) {
        SceneObject* coin = world.Instantiate(*coinTemplate, pile);
        coin->SetLocalPosition(
            {0.091f * static_cast<float>(i % 16) - 0.6825f, 0, -0.0592f * static_cast<float>(i / 16)});
    }
}

}  // namespace bench
