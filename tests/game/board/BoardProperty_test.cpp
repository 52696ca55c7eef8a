// Random valid play on the real board, checked after every step against invariants that hold
// whatever the order: covered cells are open and covered once, the saved board matches the board,
// and the earning set is what a plain flood fill over edge-adjacent cells finds.

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "BoardFixture.h"

namespace game::testing {
namespace {

using engine::Vector2;

class BoardPropertyTest : public BoardFixture {
protected:
    using Cell = std::pair<int, int>;

    static Cell Of(Vector2 v) { return {static_cast<int>(v.x), static_cast<int>(v.y)}; }

    std::vector<Cell> CellsOf(const BlockInfo* b) {
        std::vector<Vector2> cells;
        GameModelManager::OccupiedCells(*GameZone::FindBlockData(b->blockValue), b->mapPos, cells);
        std::vector<Cell> out;
        for (Vector2 c : cells) out.push_back(Of(c));
        return out;
    }

    // The blocks linked to the block on (0, 0) by shared cell edges, found by a breadth-first walk.
    std::set<const BlockInfo*> FloodFill() {
        std::map<Cell, const BlockInfo*> owner;
        for (const BlockInfo* b : Board().BoardBlocks())
            for (Cell c : CellsOf(b)) owner[c] = b;
        std::set<const BlockInfo*> reached;
        auto root = owner.find({0, 0});
        if (root == owner.end()) return reached;
        std::vector<const BlockInfo*> queue{root->second};
        reached.insert(root->second);
        while (!queue.empty()) {
            const BlockInfo* b = queue.back();
            queue.pop_back();
            for (Cell c : CellsOf(b))
                for (Cell d : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}}) {
                    auto n = owner.find({c.first + d.first, c.second + d.second});
                    if (n != owner.end() && reached.insert(n->second).second) queue.push_back(n->second);
                }
        }
        return reached;
    }

    void CheckInvariants(const std::string& step) {
        SCOPED_TRACE(step);
        std::set<Cell> open;
        for (Vector2 c : Board().OpenCells()) open.insert(Of(c));
        std::multiset<Cell> covered;
        for (Vector2 c : Board().CoveredCells()) covered.insert(Of(c));
        for (Cell c : covered) {
            EXPECT_TRUE(open.count(c)) << c.first << "," << c.second << " is covered but not open";
            EXPECT_EQ(covered.count(c), 1u) << c.first << "," << c.second << " is covered twice";
        }
        // Every block's cells are exactly what is covered (no block is moving here).
        std::multiset<Cell> fromBlocks;
        for (const BlockInfo* b : Board().BoardBlocks())
            for (Cell c : CellsOf(b)) fromBlocks.insert(c);
        EXPECT_EQ(fromBlocks, covered);
        // The saved board is the board, in arrival order.
        const auto& keys = User().MapBlocksKey();
        const auto& xs = User().MapBlocksPos_X();
        const auto& ys = User().MapBlocksPos_Y();
        ASSERT_EQ(keys.size(), Board().BoardBlocks().size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const BlockInfo* b = Board().BoardBlocks()[i];
            EXPECT_EQ(keys[i], b->blockValue);
            EXPECT_EQ((Cell{xs[i], ys[i]}), Of(b->mapPos));
        }
        // The slots' saved values are the slots.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(User().NotMapBlocksKey()[i], Board().WaitingSlotValues()[i]);
        // Earning blocks: the flood fill, each once, in the lit container.
        std::set<const BlockInfo*> earning(Board().EarningBlocks().begin(), Board().EarningBlocks().end());
        EXPECT_EQ(earning.size(), Board().EarningBlocks().size());
        EXPECT_EQ(earning, FloodFill());
        for (const BlockInfo* b : Board().BoardBlocks())
            EXPECT_EQ(b->Owner()->Parent(),
                      earning.count(b) ? Board().EarningBlocksObject() : Board().BlocksObject());
        // The multiplier is the sum over full rows.
        std::map<int, int> rows;
        for (Cell c : covered) ++rows[c.second];
        float total = 0;
        for (auto [row, count] : rows)
            if (count == 7) total += GameZone::LineMultiples[row];
        EXPECT_NEAR(Board().totalMultiple(), total < 1 ? 1.0f : total, 0.051f);
    }
};

TEST_F(BoardPropertyTest, RandomPlacementsRemovalsAndMergesKeepTheBookkeepingConsistent) {
    std::mt19937 random(20261223);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int values[] = {1, 1, 1, 1, 2, 2, 2, 4, 4, 8, 16, 32, 64, 128, 256, 512};
    for (int step = 0; step < 800; ++step) {
        std::string what;
        int action = pick(100);
        if (step == 150) {
            Unlock("Lock_4");
            what = "unlock Lock_4";
        } else if (step == 300) {
            Unlock("Lock_0");
            Unlock("Lock_3");
            what = "unlock Lock_0 and Lock_3";
        } else if (step == 400) {
            User().SetGameLine(6);
            Board().ExpandGameLine();
            what = "expand to row 6";
        } else if (action < 8) {
            // Clear a waiting slot, its block destroyed.
            int slot = pick(3);
            if (!Board().WaitingBlocks()[slot]) continue;
            Board().RemoveNotMapBlock(slot, true, true);
            what = "clear slot " + std::to_string(slot);
        } else if (action < 16) {
            // Take a block off the board for good.
            if (Board().BoardBlocks().empty()) continue;
            BlockInfo* b = Board().BoardBlocks()[pick(static_cast<int>(Board().BoardBlocks().size()))];
            what = "remove " + std::to_string(b->blockValue);
            Lift(b);
            World().Destroy(b->Owner());
            Board().SaveMap();
        } else if (action < 35) {
            // A new block in a free slot.
            int value = values[pick(16)];
            Board().ClickNotMoneyAddBlock(value);
            what = "buy " + std::to_string(value);
        } else if (action < 65) {
            // Drag a waiting block onto a free place of the board, or back when there is none.
            int slot = pick(3);
            engine::SceneObject* go = Board().WaitingBlocks()[slot];
            if (!go) continue;
            int value = Board().WaitingSlotValues()[slot];
            Board().RemoveNotMapBlock(slot, false, false);
            std::vector<Vector2> fits;
            for (Vector2 c : Board().OpenCells())
                if (Board().CanPlace(value, c)) fits.push_back(c);
            if (fits.empty()) {
                Board().SetNotMapBlock(value, go, slot, 0, nullptr, true);
                what = "put back " + std::to_string(value);
            } else {
                Vector2 at = fits[pick(static_cast<int>(fits.size()))];
                Board().SetMapBlock(value, go, at, true, 0, nullptr);
                what = "place " + std::to_string(value);
            }
        } else if (action < 85) {
            // Lift a board block and drop it somewhere it fits (its own cells count as free).
            if (Board().BoardBlocks().empty()) continue;
            BlockInfo* b = Board().BoardBlocks()[pick(static_cast<int>(Board().BoardBlocks().size()))];
            Vector2 from = b->mapPos;
            Lift(b);
            std::vector<Vector2> fits;
            for (Vector2 c : Board().OpenCells())
                if (Board().CanPlace(b->blockValue, c)) fits.push_back(c);
            ASSERT_FALSE(fits.empty());  // at least where it was
            Vector2 at = fits[pick(static_cast<int>(fits.size()))];
            Board().SetMapBlock(b->blockValue, b->Owner(), at, true, 0, nullptr);
            Board().SaveMap();
            what = "move " + std::to_string(b->blockValue) + " from " + std::to_string(int(from.x)) + "," +
                   std::to_string(int(from.y));
        } else {
            // Merge a board block into a slot holding the same value.
            if (Board().BoardBlocks().empty()) continue;
            BlockInfo* b = Board().BoardBlocks()[pick(static_cast<int>(Board().BoardBlocks().size()))];
            int slot = -1;
            for (int i = 0; i < 3; ++i)
                if (Board().WaitingSlotValues()[i] == b->blockValue &&
                    b->blockValue < GameZone::BLOCK_VALUE_MAX)
                    slot = i;
            if (slot < 0) continue;
            int value = b->blockValue;
            std::vector<Vector2> cells;
            GameModelManager::OccupiedCells(*GameZone::FindBlockData(value), b->mapPos, cells);
            Lift(b);
            World().Destroy(b->Owner());
            Board().RemoveMapBlock(cells, b, false);
            Board().RemoveNotMapBlock(slot, true, false);
            Board().NotMapAddBlock(value * 2, slot, nullptr);
            Board().SaveMap();
            GameMergeAfterManager::Instance().OnMergeCheck(value * 2);
            what = "merge " + std::to_string(value);
        }
        if (step % 7 == 0) runtime.Step();
        CheckInvariants("step " + std::to_string(step) + ": " + what);
        if (HasFatalFailure() || HasFailure()) return;
    }
}

}  // namespace
}  // namespace game::testing
