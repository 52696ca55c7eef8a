/*
 * Rebuilds the board's derived state from its placed blocks and returns a line of text for each
 * disagreement with what the game itself keeps. The sections build on each other: the covered
 * cells gathered first serve the block comparison and later the row count, and the map from cell
 * to block is what the flood fill walks, so their order matters. A failed check does not end the
 * audit, so one cause can produce several lines.
 */
#include "app/soak/BoardAudit.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"

namespace quorbital {

namespace {

using Cell = std::pair<int, int>;

// Turns a cell vector into whole numbers that can be ordered and compared exactly in sets and
// maps. The cast cuts toward zero and does not round: 3.0 gives 3, but 2.99 gives 2.
Cell Of(engine::Vector2 v) {
    return {static_cast<int>(v.x), static_cast<int>(v.y)};
}

std::string Text(Cell c) {
    return std::to_string(c.first) + "," + std::to_string(c.second);
}

// Works out the cells from the block's shape data and its map position. An unknown value has no
// shape and gives an empty list, so such a block owns no cell below; AuditBoard reports it
// separately.
std::vector<Cell> CellsOf(const game::BlockInfo& block) {
    std::vector<Cell> out;
    const game::BlockData* data = game::GameZone::FindBlockData(block.blockValue);
    if (!data) return out;
    std::vector<engine::Vector2> cells;
    game::GameModelManager::OccupiedCells(*data, block.mapPos, cells);
    for (engine::Vector2 c : cells) out.push_back(Of(c));
    return out;
}

}  // namespace

std::string AuditBoard() {
    game::GameModelManager& model = game::GameModelManager::Instance();
    game::UserInfo& user = game::UserInfo::GetInstance();
    std::string out;
    auto fail = [&out](const std::string& line) { out += line + "\n"; };

    // Covered cells: open, once each, and exactly the blocks' cells.
    std::set<Cell> open;
    for (engine::Vector2 c : model.OpenCells()) open.insert(Of(c));
    // A multiset keeps repeats, so a cell listed twice has a count of 2.
    std::multiset<Cell> covered;
    for (engine::Vector2 c : model.CoveredCells()) covered.insert(Of(c));
    // The copy into a set visits each distinct cell once; a cell covered three times gives one
    // line and not three.
    for (Cell c : std::set<Cell>(covered.begin(), covered.end())) {
        if (!open.count(c)) fail("cell " + Text(c) + " is covered but not open");
        if (covered.count(c) > 1)
            fail("cell " + Text(c) + " is covered " + std::to_string(covered.count(c)) + " times");
    }
    std::multiset<Cell> fromBlocks;
    // If two blocks share a cell, the later one in the board's list becomes its owner, so an
    // overlap can also show up as a mismatch in the earning check.
    std::map<Cell, const game::BlockInfo*> owner;
    for (const game::BlockInfo* b : model.BoardBlocks()) {
        if (!game::GameZone::FindBlockData(b->blockValue))
            fail("a board block has the unknown value " + std::to_string(b->blockValue));
        for (Cell c : CellsOf(*b)) {
            fromBlocks.insert(c);
            owner[c] = b;
        }
    }
    // Equal only if the same cells occur the same number of times. The two sizes in the message
    // can therefore match while the cells differ.
    if (fromBlocks != covered)
        fail("the blocks cover " + std::to_string(fromBlocks.size()) + " cells, the board counts " +
             std::to_string(covered.size()) + " (or other cells)");

    // The saved board and slots.
    const std::vector<int>& keys = user.MapBlocksKey();
    const std::vector<int>& xs = user.MapBlocksPos_X();
    const std::vector<int>& ys = user.MapBlocksPos_Y();
    const auto& blocks = model.BoardBlocks();
    // The three saved lists run in parallel, entry i of each describing one block. Their lengths
    // are checked first because the loop below indexes all of them by the same i.
    if (keys.size() != blocks.size() || xs.size() != blocks.size() || ys.size() != blocks.size()) {
        fail("the saved board has " + std::to_string(keys.size()) + " blocks, the board " +
             std::to_string(blocks.size()));
    } else {
        for (size_t i = 0; i < keys.size(); ++i) {
            // Compared position by position, so the same blocks saved in another order also count
            // as a difference.
            if (keys[i] != blocks[i]->blockValue || Cell{xs[i], ys[i]} != Of(blocks[i]->mapPos))
                fail("saved block " + std::to_string(i) + " is " + std::to_string(keys[i]) + " at " +
                     Text({xs[i], ys[i]}) + ", the board has " + std::to_string(blocks[i]->blockValue) +
                     " at " + Text(Of(blocks[i]->mapPos)));
        }
    }
    const std::vector<int>& savedSlots = user.NotMapBlocksKey();
    for (size_t i = 0; i < 3; ++i) {
        // A saved list that is too short reads as -1, so {4} agrees with live slots 4, -1, -1 but
        // not with 4, 2, -1.
        int saved = i < savedSlots.size() ? savedSlots[i] : -1;
        if (saved != model.WaitingSlotValues()[i])
            fail("saved slot " + std::to_string(i) + " holds " + std::to_string(saved) + ", the slot " +
                 std::to_string(model.WaitingSlotValues()[i]));
    }

    // Earning blocks: the flood fill from (0, 0), each once, in the lit container.
    std::set<const game::BlockInfo*> reached;
    // With no block on (0, 0) nothing is reached, and any earning block is then reported.
    if (auto root = owner.find({0, 0}); root != owner.end()) {
        std::vector<const game::BlockInfo*> queue{root->second};
        reached.insert(root->second);
        while (!queue.empty()) {
            const game::BlockInfo* b = queue.back();
            queue.pop_back();
            // Steps from each cell of the block to its four edge neighbours; a block that touches
            // only at a corner is not linked.
            for (Cell c : CellsOf(*b))
                for (Cell d : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}}) {
                    auto n = owner.find({c.first + d.first, c.second + d.second});
                    // insert tells whether the block is new, so each one is queued once and the
                    // loop ends. The block's own cells are found as neighbours too and dropped
                    // here.
                    if (n != owner.end() && reached.insert(n->second).second) queue.push_back(n->second);
                }
        }
    }
    // Blocks are compared by address, so the earning list must point to the same objects as the
    // board list. The set drops repeats, which is why a smaller size than the list's means a
    // duplicate.
    std::set<const game::BlockInfo*> earning(model.EarningBlocks().begin(), model.EarningBlocks().end());
    if (earning.size() != model.EarningBlocks().size())
        fail("a block is listed twice among the earning blocks");
    if (earning != reached)
        fail(std::to_string(earning.size()) + " blocks earn, " + std::to_string(reached.size()) +
             " are linked to cell 0,0 (or other blocks)");
    for (const game::BlockInfo* b : blocks) {
        const engine::SceneObject* parent = b->Owner() ? b->Owner()->Parent() : nullptr;
        const engine::SceneObject* expected =
            earning.count(b) ? model.EarningBlocksObject() : model.BlocksObject();
        if (parent != expected)
            fail("block " + std::to_string(b->blockValue) + " at " + Text(Of(b->mapPos)) +
                 " is not in the container of its earning state");
    }

    // The multiplier: the full rows' multiples.
    std::map<int, int> rows;
    for (Cell c : covered) ++rows[c.second];
    float total = 0;
    // Multiples of full rows are added, not multiplied: if two full rows carry 1.5 and 2, the
    // total is 3.5. The bounds test keeps a row without an entry in LineMultiples from being
    // looked up.
    for (auto [row, count] : rows)
        if (count == game::GameZone::MAP_MAX_SINGLE_LINE_COUNT && row >= 0 &&
            row < static_cast<int>(game::GameZone::LineMultiples.size()))
            total += game::GameZone::LineMultiples[row];
    // Without a full row the total is 0, and the expected multiplier is then 1.
    float expected = total < 1 ? 1.0f : total;
    // Small differences pass: against an expected 3.5, 3.54 is accepted and 3.6 is reported.
    if (std::fabs(model.totalMultiple() - expected) > 0.051f)
        fail("the multiplier is " + std::to_string(model.totalMultiple()) + ", the full rows give " +
             std::to_string(expected));
    return out;
}

}  // namespace quorbital
