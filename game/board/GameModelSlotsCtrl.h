#pragma once
// Knows the board's cell objects: which object is cell (column, row), where its centre is in the
// board model's frame, and which cells are shown (a hidden cell has no active collider, so a
// dragged block cannot be dropped on it).

#include <array>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "game/core/MapLockData.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelSlotsCtrl {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 8;

    // Records every child of slotsParent ("KeyboardSlots"), named "column_row".
    void Init(engine::SceneObject* slotsParent);
    // Hides the cells of every row above targetLine; shows none.
    void SetGameLine(int targetLine);
    // Shows the cells (0 … 6, expandTarget) that exist.
    void ExpandGameLine(int expandTarget);
    // For every lock in table order: its cells are shown when its key is in unlocksKey.
    void SetMapLock(const std::vector<std::string>& unlocksKey);
    void SetMapLockState(const MapLockData& data, bool isUnlock);
    // The recorded centre of that cell in the board model's frame; (0, 0, 0) for an unknown cell.
    engine::Vector3 GetRealPos(engine::Vector2 target) const;
    // World position of cell (0, 0), which must exist.
    engine::Vector3 GetZeroPosition() const;

    // The cell's object, or null.
    engine::SceneObject* SlotGo(engine::Vector2 pos) const;

private:
    struct Cell {
        // A handle: the cells go with the board's scene, and a model that outlives it touches none.
        engine::Handle<engine::SceneObject> go;
        engine::Vector3 realPos{};
    };
    // posToSlotGo and mapPosToRealPos, one entry per cell of the 7 x 8 grid.
    std::array<Cell, kColumns * kRows> cells_{};
    // Cells whose names lie outside the grid, kept so that they too are shown and hidden.
    struct OtherCell {
        int x, y;
        Cell cell;
    };
    std::vector<OtherCell> others_;

    const Cell* Find(int x, int y) const;
    void SetActive(int x, int y, bool show);
};

}  // namespace game
