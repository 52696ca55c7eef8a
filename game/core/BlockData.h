#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace game {

// The shape of a block of one value.
struct BlockData {
    int defultValue = 0;
    // From the block's pivot to the centre of its base cell: x along the columns, z along the rows.
    engine::Vector3 startLocalPos;
    // The cells covered besides the base cell, as (column, row) offsets, all 0 or positive, in the
    // order in which the board records them.
    std::vector<engine::Vector2> spaceOccupyingPos;
};

}  // namespace game
