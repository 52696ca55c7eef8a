/*
 * Walks outward from the block on the inlet and lists the blocks it reaches through shared cell
 * edges. Find splits the input into a root and the unreached rest, then Expand moves bordering
 * blocks from unreached_ to frontier_ and out, pass by pass. Leaving unreached_ on the first touch
 * is what keeps a block from being listed twice. The work lists are members, so one instance
 * serves one search at a time.
 */
#include "game/board/EarningSearch.h"

#include <algorithm>

#include "game/core/GameZone.h"

namespace game {

namespace {
bool Contains(const std::vector<engine::Vector2>& cells, engine::Vector2 cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}
}  // namespace

EarningSearch::EarningSearch() {
    unreached_.reserve(64);
    frontier_.reserve(64);
    cells_.reserve(8);
    neighbours_.reserve(32);
}

void EarningSearch::Find(const std::vector<PlacedBlock>& blocks, int topRow, std::vector<int>& out) {
    out.clear();
    unreached_.clear();
    int root = -1;
    for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
        // The base itself must be on (0, 0); a block that only covers that cell with another part
        // of its shape does not start the search.
        if (root < 0 && blocks[static_cast<std::size_t>(i)].base == engine::Vector2{0, 0})
            root = i;
        else
            unreached_.push_back(i);
    }
    if (root < 0) return;
    frontier_.clear();
    frontier_.push_back(root);
    out.push_back(root);
    while (!unreached_.empty()) {
        // The blocks reached before this pass, last first; the ones they reach wait for the next.
        for (int i = static_cast<int>(frontier_.size()) - 1; i >= 0; --i) {
            int block = frontier_[static_cast<std::size_t>(i)];
            // Removing index i before Expand appends keeps the older entries below i in place.
            // From A, B, C the pass takes C, then B, then A, and whatever they reach is left for
            // the next pass.
            frontier_.erase(frontier_.begin() + i);
            Expand(blocks, block, topRow, out);
        }
        // Nothing new was reached, so the remaining blocks are not connected to the inlet.
        if (frontier_.empty()) break;
    }
}

void EarningSearch::Expand(const std::vector<PlacedBlock>& blocks, int block, int topRow,
                           std::vector<int>& out) {
    const PlacedBlock& from = blocks[static_cast<std::size_t>(block)];
    const BlockData* data = GameZone::FindBlockData(from.value);
    // A block of unknown value is already in out, but without a shape it leads no further.
    if (!data) return;
    cells_.clear();
    cells_.push_back(from.base);
    for (const engine::Vector2& offset : data->spaceOccupyingPos) cells_.push_back(from.base + offset);
    neighbours_.clear();
    for (const engine::Vector2& cell : cells_) {
        for (const engine::Vector2& dir : GameZone::RoundPos) {
            engine::Vector2 n = cell + dir;
            if (n.x < 0 || n.x >= GameZone::MAP_MAX_SINGLE_LINE_COUNT || n.y < 0 ||
                n.y > static_cast<float>(topRow))
                continue;
            // The block's own cells are not its neighbours, and a cell next to two of its cells is
            // kept once.
            if (Contains(cells_, n) || Contains(neighbours_, n)) continue;
            neighbours_.push_back(n);
        }
    }
    // Going backwards lets the erase below shift only entries already checked, and it yields the
    // last placed block first.
    for (int i = static_cast<int>(unreached_.size()) - 1; i >= 0; --i) {
        int other = unreached_[static_cast<std::size_t>(i)];
        const PlacedBlock& to = blocks[static_cast<std::size_t>(other)];
        // The base is tested before the shape lookup, so a block without shape data can still be
        // reached through its base.
        bool touches = Contains(neighbours_, to.base);
        if (!touches)
            if (const BlockData* otherData = GameZone::FindBlockData(to.value))
                for (const engine::Vector2& offset : otherData->spaceOccupyingPos)
                    if (Contains(neighbours_, to.base + offset)) {
                        touches = true;
                        break;
                    }
        if (!touches) continue;
        unreached_.erase(unreached_.begin() + i);
        frontier_.push_back(other);
        out.push_back(other);
    }
}

}  // namespace game
