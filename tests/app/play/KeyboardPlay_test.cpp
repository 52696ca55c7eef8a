// Keyboard play in a whole game: the cursor's walk over the cells and waiting slots, picking up,
// carrying and dropping blocks with space, putting back with Escape, and the keys and the pointer
// keeping out of each other's way.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "game/board/BlockInfo.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using Block = PlacedBlock;
using Spot = game::GameModelKeyCursorCtrl::Spot;

class KeyboardPlayTest : public GamePlayTest {
protected:
    game::GameModelKeyCursorCtrl& Cursor() { return Driver().keyCursor; }
};

Spot Cell(int column, int row) {
    return Spot{.column = column, .row = row};
}
Spot Slot(int slot) {
    return Spot{.inSlots = true, .slot = slot};
}

TEST_F(KeyboardPlayTest, ArrowsWalkTheCursorAsTheyPointOnScreen) {
    Boot();
    EXPECT_EQ(Cursor().Current(), Cell(0, 0)) << "it starts on the inlet";
    EXPECT_FALSE(Cursor().Frame()->ActiveSelf()) << "hidden until a key is used";
    // Column 0 is the board's right-hand edge and the waiting slots lie below row 0, slot 0 on the
    // left: the keys go where they point, and stop at the edges.
    struct Step {
        const char* key;
        Spot after;
    };
    const Step steps[] = {
        {"right", Cell(0, 0)},  // the right-hand edge
        {"left", Cell(1, 0)},  {"up", Cell(1, 1)}, {"down", Cell(1, 0)},
        {"down", Slot(2)},  // the slot under column 1
        {"down", Slot(2)},  // nothing below the slots
        {"left", Slot(1)},     {"left", Slot(0)},  {"left", Slot(0)},
        {"up", Cell(6, 0)},  // back up above slot 0: the left-hand column
        {"left", Cell(6, 0)},  {"up", Cell(6, 1)}, {"up", Cell(6, 2)},
        {"up", Cell(6, 3)},    {"up", Cell(6, 4)}, {"up", Cell(6, 5)},
        {"up", Cell(6, 5)},  // the top open row of a board not yet expanded
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Play(std::string("key ") + step.key + "\n");
        EXPECT_EQ(Cursor().Current(), step.after);
    }
    EXPECT_TRUE(Cursor().Frame()->ActiveSelf());
    // The frame sits on the cursor's cell.
    engine::Vector3 frame = Cursor().Frame()->Position();
    engine::Vector3 cell = Model().BoardObject()->TransformPoint(Model().CellPosition({6, 5}));
    EXPECT_NEAR(frame.x, cell.x, 1e-4f);
    EXPECT_NEAR(frame.z, cell.z, 1e-4f);

    Play("tap cell 3 3\nwait 2\n");
    EXPECT_FALSE(Cursor().Frame()->ActiveSelf()) << "a press of the pointer hides it";
}

TEST_F(KeyboardPlayTest, SpaceCarriesABlockWhereADragWouldPutIt) {
    struct Case {
        const char* what;
        std::string prefs;
        std::string keys;
        std::vector<Block> board;
        std::array<int, 3> slots;
    };
    const Case cases[] = {
        {"from a slot onto the board, past a spot it does not fit",
         "pref text notmapblockskey [2,-1,-1]\n",
         // Slot 0, then up to column 6, where a 2 (two cells wide) does not fit; one to the right.
         "key down\nkey left\nkey left\nkey space\nkey up\nkey space\nkey right\nkey space\n",
         {{2, 5, 0}},
         {-1, -1, -1}},
        {"two equal blocks merge in the slot dropped on",
         "pref text notmapblockskey [-1,4,4]\n",
         "key down\nkey left\nkey space\nkey right\nkey space\n",
         {},
         {-1, -1, 8}},
        {"from the board into a free slot",
         "pref text mapblockskey [1]\npref text mapblocksposx [1]\npref text mapblocksposy [2]\n",
         // Down from row 0 of column 1 is the slot nearest below it on screen: slot 2.
         "key left\nkey up\nkey up\nkey space\nkey down\nkey down\nkey down\nkey space\n",
         {},
         {-1, -1, 1}},
        {"across the board, onto a cell of another block's row",
         "pref text mapblockskey [1,4]\npref text mapblocksposx [0,2]\npref text mapblocksposy [0,0]\n",
         "key space\nkey up\nkey space\n",
         {{4, 2, 0}, {1, 0, 1}},
         {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(c.prefs + "wait 5\n");
        Play(c.keys + "wait 20\n");
        EXPECT_FALSE(Driver().HoldingLiftedBlock());
        EXPECT_EQ(Placed(), c.board);
        EXPECT_EQ(Slots(), c.slots);
        session.reset();
    }
}

TEST_F(KeyboardPlayTest, EscapePutsBackAndTheKeysAndThePointerKeepApart) {
    Boot(R"(pref text mapblockskey [2]
pref text mapblocksposx [0]
pref text mapblocksposy [0]
wait 5
key space
key up
key up
)");
    ASSERT_TRUE(Driver().KeyHolding());
    EXPECT_EQ(Placed(), std::vector<Block>{}) << "the block is out of the board while carried";
    // The pointer has no say over a block the keys hold.
    Play("drag cell 0 1 slot 0\n");
    EXPECT_TRUE(Driver().KeyHolding());
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, -1, -1}));
    Play("key escape\nwait 20\n");
    EXPECT_FALSE(Driver().HoldingLiftedBlock());
    EXPECT_EQ(Placed(), (std::vector<Block>{{2, 0, 0}})) << "back where it came from";

    // While a dialog is open the keys move nothing.
    Play("tap ui Main/LeftTop/SettintsBtn\nwait 5\nkey down\nkey space\nwait 5\n");
    EXPECT_FALSE(Driver().HoldingLiftedBlock());
    EXPECT_EQ(Cursor().Current(), Cell(0, 2));
    EXPECT_EQ(Placed(), (std::vector<Block>{{2, 0, 0}}));
}

}  // namespace
}  // namespace quorbital
