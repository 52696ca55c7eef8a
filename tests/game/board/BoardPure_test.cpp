// The board's pure parts: the covered-cell bookkeeping and the search for the earning blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/BoardOccupancy.h"
#include "game/board/EarningSearch.h"
#include "game/core/GameZone.h"

namespace game {
namespace {

using engine::Vector2;

// Checks the covered-cell list and the earning search on plain values, with no scene or engine
// objects. Shape turns a block value into its cell data, which the occupancy tests hand to
// BoardOccupancy, while the search test passes bare values with their base cells. Shape
// dereferences the lookup result unchecked, so it must be given only values that have block data.
const BlockData& Shape(int value) {
    return *GameZone::FindBlockData(value);
}

TEST(BoardOccupancyTest, CoversBlocksCellsInArrivalOrderAndUncoversThem) {
    BoardOccupancy board;
    board.Add(Shape(8), {1, 0});  // (1,0) (1,1) (2,0)
    board.Add(Shape(1), {0, 0});
    // The 8's three cells come before (0,0) although (0,0) is the lower column: the list follows
    // the order of the Add calls and, within one block, the order of its shape.
    EXPECT_EQ(board.Cells(), (std::vector<Vector2>{{1, 0}, {1, 1}, {2, 0}, {0, 0}}));
    EXPECT_TRUE(board.Covers({1, 1}));
    EXPECT_FALSE(board.Covers({0, 1}));

    board.Remove({{1, 0}, {1, 1}, {2, 0}, {5, 5}});  // a cell not covered is skipped
    EXPECT_EQ(board.Cells(), (std::vector<Vector2>{{0, 0}}));
    board.Clear();
    EXPECT_EQ(board.Size(), 0u);
}

// The open cells are passed in on each call, so the occupancy knows only what is covered; a fit
// needs both conditions for the base and for the rest of the shape.
TEST(BoardOccupancyTest, ABlockFitsOnlyOnOpenFreeCells) {
    const std::vector<Vector2> open{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    BoardOccupancy board;
    board.Add(Shape(1), {1, 1});
    struct Case {
        int value;
        Vector2 base;
        bool fits;
        const char* why;
    };
    const Case cases[] = {
        {4, {0, 0}, true, "three open free cells in a row"},
        {4, {1, 0}, false, "its last cell (3,0) is not open"},
        {8, {0, 0}, true, "(0,0) (0,1) (1,0)"},
        {128, {0, 0}, false, "(1,1) is covered"},
        {1, {1, 1}, false, "the base itself is covered"},
        {1, {-1, 0}, false, "off the board"},
    };
    for (const Case& c : cases) EXPECT_EQ(board.Fits(Shape(c.value), c.base, open), c.fits) << c.why;
}

TEST(BoardOccupancyTest, RowCountsCountCoveredCellsPerRow) {
    BoardOccupancy board;
    board.Add(Shape(4), {0, 0});
    board.Add(Shape(32), {4, 0});  // (4,0) (4,1) (4,2) (5,2)
    board.Add(Shape(1), {0, 7});
    // The index is the row y. Row 0 gets three cells from the 4 and one from the 32, row 2 gets
    // (4,2) and (5,2), and the single block alone makes row 7 count 1.
    EXPECT_EQ(board.RowCounts(), (std::array<int, 8>{4, 1, 2, 0, 0, 0, 0, 1}));
}

// The expected numbers are indices into blocks, not block values, and their order matters.
TEST(EarningSearchTest, FindsTheBlocksJoinedToTheInletInPayoutOrder) {
    struct Case {
        const char* name;
        std::vector<PlacedBlock> blocks;
        int topRow;
        std::vector<int> earning;
    };
    const Case cases[] = {
        {"an empty board", {}, 5, {}},
        {"nothing on the inlet", {{1, {1, 0}}, {1, {2, 0}}}, 5, {}},
        {"the inlet's block alone", {{1, {0, 0}}}, 5, {0}},
        {"a chain along the row, reached pass by pass",
         {{1, {0, 0}}, {1, {1, 0}}, {1, {2, 0}}},
         5,
         {0, 1, 2}},
        {"the inlet's block first wherever it was placed", {{1, {1, 0}}, {1, {0, 0}}}, 5, {1, 0}},
        {"a corner does not join", {{1, {0, 0}}, {1, {1, 1}}}, 5, {0}},
        {"a gap breaks the chain", {{1, {0, 0}}, {1, {2, 0}}}, 5, {0}},
        {"in one pass the last placed comes first", {{1, {0, 0}}, {1, {1, 0}}, {1, {0, 1}}}, 5, {0, 2, 1}},
        // 32 covers (0,0) (0,1) (0,2) (1,2); 8 on (2,1) covers (2,1) (2,2) (3,1) and borders it at (2,2).
        {"joined through a cell that is not the base", {{32, {0, 0}}, {8, {2, 1}}}, 5, {0, 1}},
        {"a neighbour above the top row does not count", {{1, {0, 0}}, {1, {0, 1}}}, 0, {0}},
        {"a block of an unknown value is reached but reaches nothing",
         {{1, {0, 0}}, {3, {1, 0}}, {1, {2, 0}}},
         5,
         {0, 1}},
    };
    // One search and one result vector serve all cases, so Find must drop what the previous call
    // left: {0, 1, 2} from the chain is followed by a case expecting exactly {1, 0}.
    EarningSearch search;
    std::vector<int> out;
    for (const Case& c : cases) {
        search.Find(c.blocks, c.topRow, out);
        EXPECT_EQ(out, c.earning) << c.name;
    }
}

}  // namespace
}  // namespace game
