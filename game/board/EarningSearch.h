#pragma once
// Which blocks earn: those connected edge to edge, block by block, to the block whose base is on
// the machine's inlet (0, 0). Pure: the input is the placed blocks (value and base cell) and the
// board's top row; the output is their indices in the order the payout visits them. The search
// keeps its work lists between calls, so a warm search allocates nothing.

#include <vector>

#include "engine/math/Math.h"

namespace game {

struct PlacedBlock {
    int value = 0;
    engine::Vector2 base{};
};

class EarningSearch {
public:
    EarningSearch();

    // Indices into `blocks` of the earning blocks: the inlet's block first, then the blocks reached
    // from it, pass by pass (each pass expands the blocks reached before it, the latest first, and
    // takes the untouched blocks that border them, the last placed first). Empty when no block's
    // base is on the inlet. Cells beyond column 6 or above topRow are never neighbours.
    void Find(const std::vector<PlacedBlock>& blocks, int topRow, std::vector<int>& out);

private:
    void Expand(const std::vector<PlacedBlock>& blocks, int block, int topRow, std::vector<int>& out);

    std::vector<int> unreached_;               // blocks not reached yet
    std::vector<int> frontier_;                // blocks reached, not yet expanded
    std::vector<engine::Vector2> cells_;       // cells of the block being expanded
    std::vector<engine::Vector2> neighbours_;  // their edge neighbours
};

}  // namespace game
