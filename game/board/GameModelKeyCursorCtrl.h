#pragma once
// The keyboard's cursor over the board: a spot on one of the board's cells or on a waiting slot,
// and a lit frame around that spot. The arrow keys move it the way they point on the screen (the
// board's column 0 is on its right-hand side, the waiting slots lie below row 0); it stops at the
// board's edges and at its top open row. The frame stays hidden until the cursor is first moved
// or used.
//
// The frame is four thin bars under the board's root object, so it goes with the board's scene.

#include <array>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelManager;

class GameModelKeyCursorCtrl {
public:
    struct Spot {
        bool inSlots = false;
        int column = 0;  // on the board
        int row = 0;
        int slot = 0;  // in the waiting slots
        bool operator==(const Spot&) const = default;
    };

    // Once the board is set up: the frame is made and the cursor starts on the inlet, hidden.
    void Init(GameModelManager& model);
    // One step in a screen direction (dx: -1 left, 1 right; dy: -1 down, 1 up); false when the
    // cursor is at an edge that way.
    bool Move(int dx, int dy);
    void SetSpot(const Spot& spot);
    const Spot& Current() const { return spot_; }
    engine::Vector2 Cell() const { return {static_cast<float>(spot_.column), static_cast<float>(spot_.row)}; }

    void Show(bool show);
    bool Shown() const { return shown_; }
    // The spot's centre in the world, on the board's surface.
    engine::Vector3 WorldPosition() const;
    // The frame's root, null before Init.
    engine::SceneObject* Frame() const { return frame_; }

private:
    engine::Vector3 CellWorld(int column, int row) const;
    engine::Vector3 SlotWorld(int slot) const;
    // The waiting slot whose centre is nearest on screen to world x; the board cell of row 0 likewise.
    int NearestSlot(float worldX) const;
    int NearestColumn(float worldX) const;
    void PlaceFrame();

    GameModelManager* model_ = nullptr;
    engine::Handle<engine::SceneObject> frame_;
    std::array<engine::Handle<engine::SceneObject>, 4> bars_{};
    Spot spot_{};
    bool shown_ = false;
    // +1 when column c + 1 lies to the right of column c on screen, -1 when to its left; the same
    // for the waiting slots.
    int columnRight_ = 1;
    int slotRight_ = 1;
};

}  // namespace game
