#pragma once
// Which board cells the placed blocks cover: each block's base cell first, then its shape's cells,
// in the order the blocks arrived. Pure bookkeeping, no scene objects; the board model keeps one.

#include <array>
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"
#include "game/core/BlockData.h"

namespace game {

class BoardOccupancy {
public:
    static constexpr int MaxRows = 8;

    BoardOccupancy() { cells_.reserve(64); }

    void Clear() { cells_.clear(); }
    // The block's cells join the covered ones: its base, then its shape's cells in order.
    void Add(const BlockData& data, engine::Vector2 base);
    // Each given cell is uncovered once (a cell not covered is skipped).
    void Remove(const std::vector<engine::Vector2>& cells);

    bool Covers(engine::Vector2 cell) const;
    // Whether the block fits with its base on that cell: every cell it would cover is open and free.
    bool Fits(const BlockData& data, engine::Vector2 base,
              const std::vector<engine::Vector2>& openCells) const;
    // Covered cells per row (rows outside 0..MaxRows-1 are not counted).
    std::array<int, MaxRows> RowCounts() const;

    const std::vector<engine::Vector2>& Cells() const { return cells_; }
    std::size_t Size() const { return cells_.size(); }

private:
    std::vector<engine::Vector2> cells_;
};

}  // namespace game
