// Board growth, the expansion sign, and the block offered after a new merge record.

#include <string>

#include "BoardFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "game/board/BoardHooks.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Checks how the board grows by a row and how a merge record turns into an offered block. Growth
// starts from the row number stored in the user data: ExpandGameLine then opens the cells, shows
// the row's objects and moves or hides the sign. An offer starts in OnMergeCheck, which updates
// the stored record and offer value, and CheckGameShowAdMax brings the stand in line with that
// stored value. The offer tests replace two board hooks with counters to see when the dialog and
// the mark are requested.
class ExpandTest : public BoardFixture {};

TEST_F(ExpandTest, TheSignStandsOnTheNextRowWithThatRowsPrice) {
    struct Case {
        int line;
        bool shown;
        Vector3 pos;
        const char* price;
    } cases[] = {
        {5, true, {-0.015f, 1.372f, -0.08f}, "$5M"},
        {6, true, {-0.015f, 1.567f, -0.08f}, "$10M"},
        {7, false, {}, nullptr},
        {4, false, {}, nullptr},
    };
    engine::SceneObject* sign = Find("/model_game/map_more_bg");
    engine::Text* cost = Board().ExpandCtrl().costShowText;
    ASSERT_NE(cost, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Board().ExpandCtrl().SetExpand(c.line);
        EXPECT_EQ(sign->ActiveSelf(), c.shown);
        // The hidden cases hold no position or price to compare with.
        if (!c.shown) continue;
        EXPECT_EQ(sign->LocalPosition(), c.pos);
        EXPECT_EQ(cost->text, c.price);
    }
}

TEST_F(ExpandTest, ARowBoughtIsShownAndAppendedToTheOpenCells) {
    std::vector<engine::Vector2> before = Board().OpenCells();
    EXPECT_FALSE(Find("/model_game/map_line_6")->ActiveSelf());
    EXPECT_FALSE(Board().SlotsCtrl().SlotGo({3, 6})->ActiveSelf());
    // The new row is stored before the call because ExpandGameLine takes no argument.
    User().SetGameLine(6);
    Board().ExpandGameLine();
    EXPECT_EQ(Board().TopRow(), 6);
    // The cells already open keep their places and row 6 follows from x = 0 to 6.
    std::vector<engine::Vector2> expected = before;
    for (int x = 0; x < 7; ++x) expected.push_back({float(x), 6});
    EXPECT_EQ(Board().OpenCells(), expected);
    for (int x = 0; x < 7; ++x) EXPECT_TRUE(Board().SlotsCtrl().SlotGo({float(x), 6})->ActiveSelf()) << x;
    EXPECT_TRUE(Find("/model_game/map_line_6")->ActiveSelf());
    EXPECT_FALSE(Find("/model_game/map_line_7")->ActiveSelf());
    EXPECT_TRUE(Board().MultipleCtrl().multipleGos[6]->ActiveSelf());
    EXPECT_EQ(Find("/model_game/map_more_bg")->LocalPosition(), GameModelExpandCtrl::Pos_Count6);
    // The 4 lies on (4,6), (5,6) and (6,6), so this also shows that the new row reaches the last
    // column for placement.
    EXPECT_TRUE(Board().CanPlace(4, {4, 6}));
    User().SetGameLine(7);
    Board().ExpandGameLine();
    EXPECT_FALSE(Find("/model_game/map_more_bg")->ActiveSelf());
    EXPECT_TRUE(Find("/model_game/map_line_7")->ActiveSelf());
    // Eleven cells are open at the start, seven in row 0 and two each in rows 1 and 2; the two
    // bought rows add seven each.
    EXPECT_EQ(Board().OpenCells().size(), 11u + 14u);
    // A smaller size hides the rows above it again.
    Board().SetGameLine(5, false);
    EXPECT_FALSE(Board().SlotsCtrl().SlotGo({0, 6})->ActiveSelf());
    EXPECT_FALSE(Board().SlotsCtrl().SlotGo({6, 7})->ActiveSelf());
}

class OfferTest : public BoardFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, so hook calls made while the board starts are not counted in
        // dialogs or marks.
        BoardFixture::SetUp();
        BoardHooks::Get().ShowAdMaxBlocksDialog = [this] { ++dialogs; };
        BoardHooks::Get().SetAdMaxBlockMark = [this](bool shown) { marks.push_back(shown); };
    }
    int dialogs = 0;
    std::vector<bool> marks;
};

// A merge of 32 over a record of 16 raises the record to 32 and the offer to 16. The dialog
// follows the new record, not a change of the offer: with an offer of 8 already stored, a record
// of 16 leaves it at 8 and still opens the dialog.
TEST_F(OfferTest, ANewMergeRecordOfFourOrMoreOffersHalfItsValue) {
    struct Case {
        const char* name;
        int record, offer;  // before
        int merged;
        int recordAfter, offerAfter;
        bool dialog;
    } cases[] = {
        {"first 4 on a fresh record", 1, -1, 4, 4, 2, true},
        {"a 2 never offers", 1, -1, 2, 1, -1, false},
        {"equal to the record", 16, -1, 16, 16, -1, false},
        {"below the record", 64, 8, 32, 64, 8, false},
        {"a higher record replaces the offer", 16, 8, 32, 32, 16, true},
        {"the same half is not rewritten", 8, 8, 16, 16, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Record, offer and dialog count are all set anew, so no case depends on the one before.
        User().SetUserMergeMax(c.record);
        User().SetMergeAdBlockValue(c.offer);
        dialogs = 0;
        GameMergeAfterManager::Instance().OnMergeCheck(c.merged);
        EXPECT_EQ(User().UserMergeMax(), c.recordAfter);
        EXPECT_EQ(User().MergeAdBlockValue(), c.offerAfter);
        EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
    }
}

TEST_F(OfferTest, TheMergeOneShotRunsAtTheNextCheckOnly) {
    int calls = 0;
    GameMergeAfterManager::Instance().OnMergeBlockCall = [&] { ++calls; };
    // A merge of 2 makes no offer, yet it uses up the callback; the later 8 finds it already
    // cleared.
    GameMergeAfterManager::Instance().OnMergeCheck(2);
    GameMergeAfterManager::Instance().OnMergeCheck(8);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(GameMergeAfterManager::Instance().OnMergeBlockCall);
}

TEST_F(OfferTest, TheOfferIsShownOnItsStandUntilTaken) {
    engine::SceneObject* stand = Find("/model_game/ad_max_block");
    engine::SceneObject* pos = Find("/model_game/ad_max_block/pos");
    EXPECT_FALSE(stand->ActiveSelf());
    User().SetMergeAdBlockValue(8);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    EXPECT_TRUE(stand->ActiveSelf());
    ASSERT_EQ(pos->ChildCount(), 1);
    engine::SceneObject* shown = pos->Child(0);
    EXPECT_EQ(shown->Name(), "8");
    EXPECT_EQ(shown->LocalPosition(), (Vector3{0, 0, 0}));
    EXPECT_LT(engine::Angle(shown->LocalRotation(), engine::Quaternion::AngleAxis(-75, {1, 0, 0})), 0.01f);
    // A picture only: nothing of it can be picked up as a block.
    std::vector<engine::BoxCollider*> colliders;
    shown->GetComponentsInChildren<engine::BoxCollider>(colliders, true);
    for (auto* c : colliders) EXPECT_FALSE(c->Enabled());
    // A later record replaces it.
    User().SetMergeAdBlockValue(16);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    // A frame runs before the children are counted, so that the replaced picture is gone.
    runtime.Step();
    ASSERT_EQ(pos->ChildCount(), 1);
    EXPECT_EQ(pos->Child(0)->Name(), "16");
    // Taken: the block goes to the first free slot and the stand empties.
    Board().ClickNotMoneyAddBlock(User().MergeAdBlockValue());
    // The value is cleared only after it was read for the new block; -1 means that no offer is
    // pending.
    User().SetMergeAdBlockValue(-1);
    GameMergeAfterManager::Instance().CheckGameShowAdMax();
    runtime.Step();
    EXPECT_FALSE(stand->ActiveSelf());
    EXPECT_EQ(pos->ChildCount(), 0);
    EXPECT_EQ(Board().WaitingSlotValues()[0], 16);
    // Each of the three checks sets the mark once: true for the 8, true for the 16 and false after
    // the offer was taken.
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
}

}  // namespace
}  // namespace game::testing
