/*
 * Steps a frame of four bars over the board's cells and the waiting slots. Init builds the frame
 * hidden under the board and finds out which way columns and slots run, so it must come before
 * Move. Move works out the next spot, rejects it if it is out of range, and hands it to SetSpot,
 * which has PlaceFrame fit the bars. The spot also moves while the frame is hidden, so Show
 * reveals it in the right place.
 */
#include "game/board/GameModelKeyCursorCtrl.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"

namespace game {

namespace {

constexpr float kCellFrame = 0.215f;  // a little over a cell's pitch: it shows around a block too
constexpr float kSlotFrameWidth = 0.62f;
constexpr float kSlotFrameDepth = 0.68f;
constexpr float kBar = 0.03f;        // a bar's width
constexpr float kBarHeight = 0.06f;  // and its height above the board
// Cyan: apart from the gold inlet, the coins and every block colour next to it.
const engine::Color kFrameColor{0.36f, 0.88f, 1.0f, 1.0f};

}  // namespace

void GameModelKeyCursorCtrl::Init(GameModelManager& model) {
    model_ = &model;
    spot_ = Spot{};
    shown_ = false;
    engine::SceneObject* board = model.BoardObject();
    if (!board) return;
    engine::World& world = board->GetWorld();
    frame_ = world.Create("KeyCursor", board);
    auto material = engine::MakeMaterial("key_cursor", kFrameColor);
    for (auto& bar : bars_) {
        bar = world.Create("Bar", frame_);
        auto* renderer = bar->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::MeshKind::Box;
        renderer->material = material;
    }
    frame_->SetActive(false);
    // Makes a positive dx mean greater world x whichever way the indices run. If column 1 lies at
    // a smaller x than column 0, the sign is -1 and a step of 1 from column 3 leads to column 2.
    columnRight_ = CellWorld(1, 0).x > CellWorld(0, 0).x ? 1 : -1;
    slotRight_ = SlotWorld(1).x > SlotWorld(0).x ? 1 : -1;
    PlaceFrame();
}

engine::Vector3 GameModelKeyCursorCtrl::CellWorld(int column, int row) const {
    engine::SceneObject* board = model_ ? model_->BoardObject() : nullptr;
    if (!board) return {};
    return board->TransformPoint(model_->CellPosition({static_cast<float>(column), static_cast<float>(row)}));
}

engine::Vector3 GameModelKeyCursorCtrl::SlotWorld(int slot) const {
    engine::SceneObject* slots = model_ ? model_->WaitingSlotsObject() : nullptr;
    engine::SceneObject* s = slots ? slots->Child(slot) : nullptr;
    // A slot that cannot be found counts as the world origin.
    return s ? s->Position() : engine::Vector3{};
}

engine::Vector3 GameModelKeyCursorCtrl::WorldPosition() const {
    return spot_.inSlots ? SlotWorld(spot_.slot) : CellWorld(spot_.column, spot_.row);
}

int GameModelKeyCursorCtrl::NearestSlot(float worldX) const {
    int best = 0;
    // The strict comparison keeps the lower index on a tie: with slots at x -1, 0 and 1, a
    // position of 0.5 picks slot 1.
    for (int i = 1; i < GameZone::NOT_MAP_PLACE_COUNT; ++i)
        if (std::fabs(SlotWorld(i).x - worldX) < std::fabs(SlotWorld(best).x - worldX)) best = i;
    return best;
}

int GameModelKeyCursorCtrl::NearestColumn(float worldX) const {
    int best = 0;
    for (int c = 1; c < GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++c)
        if (std::fabs(CellWorld(c, 0).x - worldX) < std::fabs(CellWorld(best, 0).x - worldX)) best = c;
    return best;
}

bool GameModelKeyCursorCtrl::Move(int dx, int dy) {
    if (!model_) return false;
    Spot next = spot_;
    if (spot_.inSlots) {
        // Going up from the slots enters row 0 at the column closest in world x, because slots and
        // columns have different spacing; dx is ignored here.
        if (dy > 0) {
            next = Spot{.column = NearestColumn(SlotWorld(spot_.slot).x), .row = 0};
        } else if (dx != 0) {
            next.slot = spot_.slot + dx * slotRight_;
            // A refused step returns before SetSpot, so the cursor stays where it was.
            if (next.slot < 0 || next.slot >= GameZone::NOT_MAP_PLACE_COUNT) return false;
        } else {
            return false;
        }
    } else if (dy < 0 && spot_.row == 0) {
        // Below row 0 come the slots, entered at the one closest to the current column.
        next = Spot{.inSlots = true, .slot = NearestSlot(CellWorld(spot_.column, 0).x)};
    } else {
        next.column = spot_.column + dx * columnRight_;
        next.row = spot_.row + dy;
        // TopRow is itself open, so with a top row of 5 a step from row 5 to row 6 is refused.
        if (next.column < 0 || next.column >= GameZone::MAP_MAX_SINGLE_LINE_COUNT || next.row < 0 ||
            next.row > model_->TopRow())
            return false;
    }
    SetSpot(next);
    return true;
}

void GameModelKeyCursorCtrl::SetSpot(const Spot& spot) {
    // Takes the spot unchecked; the range tests are in Move, so other callers must pass an
    // existing cell or slot.
    spot_ = spot;
    PlaceFrame();
}

void GameModelKeyCursorCtrl::Show(bool show) {
    shown_ = show;
    if (frame_) frame_->SetActive(show);
}

void GameModelKeyCursorCtrl::PlaceFrame() {
    engine::SceneObject* board = model_ ? model_->BoardObject() : nullptr;
    if (!frame_ || !board) return;
    const float w = spot_.inSlots ? kSlotFrameWidth : kCellFrame;
    const float d = spot_.inSlots ? kSlotFrameDepth : kCellFrame;
    // The spot is found in world space because slots and cells have different parents, then
    // brought into the board's space, where the frame lives.
    engine::Vector3 centre = board->InverseTransformPoint(WorldPosition());
    // Drops the spot's own height so that the bars rest on the board's surface.
    centre.z = 0;
    frame_->SetLocalPosition(centre);
    // In the board's frame x runs across the columns, y up the rows and z up from the surface.
    const engine::Vector3 positions[4] = {{0, d / 2 - kBar / 2, kBarHeight / 2},
                                          {0, -d / 2 + kBar / 2, kBarHeight / 2},
                                          {-w / 2 + kBar / 2, 0, kBarHeight / 2},
                                          {w / 2 - kBar / 2, 0, kBarHeight / 2}};
    // The first two bars run along x and the last two along y. Their centres are inset by half a
    // bar to keep the outer edges at w by d: for a cell, 0.1075 minus 0.015 puts them 0.0925 from
    // the middle.
    const engine::Vector3 scales[4] = {
        {w, kBar, kBarHeight}, {w, kBar, kBarHeight}, {kBar, d, kBarHeight}, {kBar, d, kBarHeight}};
    for (int i = 0; i < 4; ++i) {
        if (!bars_[i]) continue;
        bars_[i]->SetLocalPosition(positions[i]);
        bars_[i]->SetLocalScale(scales[i]);
    }
}

}  // namespace game
