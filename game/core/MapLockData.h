#pragma once

#include "engine/math/Math.h"
#include "game/core/UnlockType.h"

namespace game {

// A locked area of the board: the cells (startPos.x + i, startPos.y + j), 0 <= i < range_x,
// 0 <= j < range_z.
struct MapLockData {
    UnlockType unlockType = UnlockType::Money;
    float unlockCost = 0.0f;  // coins; 0 for areas opened by a video
    engine::Vector2 startPos;
    int range_x = 0;
    int range_z = 0;
};

}  // namespace game
