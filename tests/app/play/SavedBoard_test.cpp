// Restoring the saved board at the start: a save the board cannot hold as it stands is placed as far
// as it fits, in order, and kept aside for the next save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "game/board/BlockInfo.h"
#include "game/core/KeysHelper.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using Block = PlacedBlock;

std::string BoardScript(const std::string& keys, const std::string& xs, const std::string& ys) {
    return "pref text mapblockskey " + keys + "\npref text mapblocksposx " + xs +
           "\npref text mapblocksposy " + ys + "\n";
}

// Value-1 blocks at (i mod 7, (i / 7) mod 8) for i from 0: every cell of rows 0 to 7 over and over.
std::string ManyOnes(int count) {
    std::string keys = "[", xs = "[", ys = "[";
    for (int i = 0; i < count; ++i) {
        const char* sep = i ? "," : "";
        keys += sep + std::string("1");
        xs += sep + std::to_string(i % 7);
        ys += sep + std::to_string(i / 7 % 8);
    }
    return BoardScript(keys + "]", xs + "]", ys + "]");
}

class SavedBoardTest : public GamePlayTest {
protected:
    // The texts kept aside for key, oldest first.
    std::vector<std::string> Kept(std::string_view key) {
        std::string text = Runtime().Store().GetString(std::string(key) + "_damaged", "");
        std::vector<std::string> out;
        if (text.empty()) return out;
        for (const auto& copy : nlohmann::json::parse(text)) out.push_back(copy["value"].get<std::string>());
        return out;
    }
};

TEST_F(SavedBoardTest, BlocksThatDoNotFitAreLeftOutAndTheSaveIsKeptAside) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<Block> placed;
        bool damaged;
    };
    // With no map lock open, the open cells are row 0 and (0, 1), (1, 1), (0, 2), (1, 2): 11 cells.
    const std::vector<Block> kFull = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 0},
                                      {1, 6, 0}, {1, 0, 1}, {1, 1, 1}, {1, 0, 2}, {1, 1, 2}};
    const Case cases[] = {
        {"a board that fits",
         BoardScript("[4,2,1]", "[0,3,6]", "[0,0,0]"),
         {{4, 0, 0}, {2, 3, 0}, {1, 6, 0}},
         false},
        {"a block overlapping an earlier one",
         BoardScript("[2,1,1]", "[0,1,2]", "[0,0,0]"),
         {{2, 0, 0}, {1, 2, 0}},
         true},
        {"cells off the board",
         BoardScript("[1,1,1,1]", "[100,-2147483648,7,0]", "[100,-2147483648,0,0]"),
         {{1, 0, 0}},
         true},
        {"a cell beyond the open rows", BoardScript("[1]", "[0]", "[6]"), {}, true},
        {"a cell under a map lock", BoardScript("[8,1]", "[5,0]", "[0,0]"), {{1, 0, 0}}, true},
        {"a value without a block", BoardScript("[3,1]", "[0,1]", "[0,0]"), {{1, 1, 0}}, true},
        {"exactly a full board",
         BoardScript("[1,1,1,1,1,1,1,1,1,1,1]", "[0,1,2,3,4,5,6,0,1,0,1]", "[0,0,0,0,0,0,0,1,1,2,2]"), kFull,
         false},
        {"far more blocks than cells", ManyOnes(5000), kFull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        session.reset();  // one game at a time
        Boot(c.script);
        EXPECT_EQ(Placed(), c.placed);
        const std::string keys = Runtime().Store().GetString(game::KeysHelper::KEY_MapBlocksKey, "");
        const std::string xs = Runtime().Store().GetString(game::KeysHelper::KEY_MapBlocksPosX, "");
        const std::string ys = Runtime().Store().GetString(game::KeysHelper::KEY_MapBlocksPosY, "");
        EXPECT_TRUE(Kept(game::KeysHelper::KEY_MapBlocksKey).empty()) << "nothing is written at the start";
        Model().SaveMap();
        if (c.damaged) {
            EXPECT_EQ(Kept(game::KeysHelper::KEY_MapBlocksKey), std::vector<std::string>{keys});
            EXPECT_EQ(Kept(game::KeysHelper::KEY_MapBlocksPosX), std::vector<std::string>{xs});
            EXPECT_EQ(Kept(game::KeysHelper::KEY_MapBlocksPosY), std::vector<std::string>{ys});
        } else {
            EXPECT_TRUE(Kept(game::KeysHelper::KEY_MapBlocksKey).empty());
        }
        // The save now holds what is on the board.
        EXPECT_EQ(User().MapBlocksKey().size(), c.placed.size());
    }
}

// A waiting slot holding a value that is no block stays empty; the slots are kept aside before the
// next write of them.
TEST_F(SavedBoardTest, AWaitingSlotWithoutABlockStaysEmptyAndIsKeptAside) {
    Boot("pref text notmapblockskey [3,4,-1]\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 4, -1}));
    EXPECT_TRUE(Kept(game::KeysHelper::KEY_NotMapBlocksKey).empty()) << "nothing is written at the start";
    Model().ClickNotMoneyAddBlock(2);
    EXPECT_EQ(Slots(), (std::array<int, 3>{2, 4, -1}));
    EXPECT_EQ(Kept(game::KeysHelper::KEY_NotMapBlocksKey), std::vector<std::string>{"[3,4,-1]"});
    EXPECT_EQ(Runtime().Store().GetString(game::KeysHelper::KEY_NotMapBlocksKey, ""), "[2,4,-1]");
}

}  // namespace
}  // namespace quorbital
