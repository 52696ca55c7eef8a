/*
 * Records covered cells as one flat list and answers placement questions from it. Add and Remove
 * must mirror each other as blocks come and go, because the list does not know which block a cell
 * belongs to.
 */
#include "game/board/BoardOccupancy.h"

#include <algorithm>

namespace game {

namespace {
bool Contains(const std::vector<engine::Vector2>& cells, engine::Vector2 cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}
}  // namespace

void BoardOccupancy::Add(const BlockData& data, engine::Vector2 base) {
    cells_.push_back(base);
    for (const engine::Vector2& offset : data.spaceOccupyingPos) cells_.push_back(base + offset);
}

void BoardOccupancy::Remove(const std::vector<engine::Vector2>& cells) {
    for (const engine::Vector2& cell : cells) {
        auto it = std::find(cells_.begin(), cells_.end(), cell);
        // One entry goes per given cell, so a cell added twice stays covered until it is removed
        // twice.
        if (it != cells_.end()) cells_.erase(it);
    }
}

bool BoardOccupancy::Covers(engine::Vector2 cell) const {
    return Contains(cells_, cell);
}

bool BoardOccupancy::Fits(const BlockData& data, engine::Vector2 base,
                          const std::vector<engine::Vector2>& openCells) const {
    // A block still recorded here is in its own way: remove its cells before testing a spot that
    // overlaps its old one.
    auto free = [&](engine::Vector2 cell) { return Contains(openCells, cell) && !Covers(cell); };
    if (!free(base)) return false;
    for (const engine::Vector2& offset : data.spaceOccupyingPos)
        if (!free(base + offset)) return false;
    return true;
}

std::array<int, BoardOccupancy::MaxRows> BoardOccupancy::RowCounts() const {
    std::array<int, MaxRows> counts{};
    for (const engine::Vector2& cell : cells_) {
        int row = static_cast<int>(cell.y);
        if (row >= 0 && row < MaxRows) ++counts[static_cast<std::size_t>(row)];
    }
    return counts;
}

}  // namespace game
