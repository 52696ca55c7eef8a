// The record offer's dialog in the running game: which picture it shows, its decline button's
// delay, declining (the offer moves to the board's stand) and taking it for a video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/board/GameModelManager.h"
#include "game/core/UserInfo.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "sdk/ads/AdNetwork.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

using game::PopAdMaxBlocksUICtrl;

// Drives the record offer through the scripted game and reads the outcome from the dialog's scene
// objects, the waiting slots, the stored offer value and the board's stand. Most tests boot with
// two equal blocks, merge them to open the dialog, then play a tap and compare state. The order
// matters: a video's outcome is scripted before the tap that asks for it, and enough frames must
// pass before the decline button is tapped. The last test calls the name parser alone, without
// booting a game.
class AdMaxBlockDialogTest : public GamePlayTest {
protected:
    // Two blocks of value v waiting in slots 0 and 1, the best merge so far below 2v.
    void BootWithPair(int v, const std::string& extraPrefs = "") {
        // -1 marks a free slot. extraPrefs is appended as further script lines, so each needs its
        // own newline.
        Boot("pref text notmapblockskey [" + std::to_string(v) + "," + std::to_string(v) + ",-1]\n" +
             extraPrefs);
    }
    void Merge() { Play("drag slot 0 slot 1\nwait 5"); }
    PopAdMaxBlocksUICtrl& Dialog() { return PopAdMaxBlocksUICtrl::Instance(); }
    bool Open() { return Dialog().popThisGo && Dialog().popThisGo->ActiveInHierarchy(); }
    std::vector<std::string> ShownPictures() {
        std::vector<std::string> shown;
        // Reads each picture's own flag, not its parents', so a picture left on inside a closed
        // dialog would still be listed.
        for (auto& [value, picture] : Dialog().blocksDic)
            if (picture->ActiveSelf()) shown.push_back(picture->Name());
        return shown;
    }
    bool StandShows() {
        game::GameModelAdMaxBlockCtrl& stand = Model().AdMaxBlockCtrl();
        return stand.adMaxBlockGo && stand.adMaxBlockGo->ActiveSelf() && stand.blockTarget;
    }
    bool MarkShows() {
        engine::SceneObject* mark = game::GameUIManager::Instance().adGetMaxBlockGo;
        return mark && mark->ActiveSelf();
    }
    sdk::AdNetwork& Network() { return sdk::AdNetwork::Instance(); }
};

TEST_F(AdMaxBlockDialogTest, EveryValueFromOneTo2048HasItsPicture) {
    Boot();
    std::vector<int> values;
    for (auto& [value, picture] : Dialog().blocksDic) values.push_back(value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}));
}

TEST_F(AdMaxBlockDialogTest, ANewRecordOpensItWithThePictureOfHalfItsValueOnly) {
    BootWithPair(32);
    EXPECT_FALSE(Open());
    Merge();
    // 32 + 32 makes a record of 64, and the offer is half of it: 32.
    EXPECT_EQ(User().MergeAdBlockValue(), 32);
    ASSERT_TRUE(Open());
    EXPECT_EQ(ShownPictures(), std::vector<std::string>{"Block_32"});
}

TEST_F(AdMaxBlockDialogTest, TheDeclineButtonIsPressableOnlyAfterTwoSeconds) {
    BootWithPair(4);
    Merge();
    ASSERT_TRUE(Open());
    engine::SceneObject* decline = Dialog().cancelBtnGo;
    auto* press = decline->GetComponent<engine::Button>();
    EXPECT_TRUE(decline->ActiveSelf()) << "in its place from the start";
    EXPECT_FALSE(press->IsInteractable());
    Step(100);  // with the merge's frames, still under 2 s since the dialog opened
    EXPECT_FALSE(press->IsInteractable());
    // 5 + 100 frames is 1.75 s at 60 a second; 30 more make 2.25 s, past the limit.
    Step(30);
    EXPECT_TRUE(press->IsInteractable());
}

TEST_F(AdMaxBlockDialogTest, DecliningLeavesTheOfferOnTheBoardsStand) {
    BootWithPair(8);
    Merge();
    ASSERT_TRUE(Open());
    EXPECT_FALSE(StandShows()) << "the stand shows the offer once the dialog is declined";
    // 130 frames exceed the two-second delay; an earlier tap would meet a button that isn't
    // interactable yet.
    Play("wait 130\ntap ui Pop/AdMaxBlocks/CancelBtn");
    EXPECT_FALSE(Open());
    EXPECT_EQ(User().MergeAdBlockValue(), 8);
    EXPECT_TRUE(StandShows());
    EXPECT_TRUE(MarkShows());
}

TEST_F(AdMaxBlockDialogTest, AGrantedVideoPutsTheBlockInTheFirstFreeSlotAndClearsTheOffer) {
    BootWithPair(16);
    Merge();
    ASSERT_TRUE(Open());
    // The merge left the 32 in slot 1; slot 0 is the first free one.
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 32, -1}));
    Play("ad reward\nwait 1\ntap ui Pop/AdMaxBlocks/OKBtn\nwait 30");
    EXPECT_FALSE(Open());
    EXPECT_EQ(Slots(), (std::array<int, 3>{16, 32, -1}));
    // -1 means no offer is pending.
    EXPECT_EQ(User().MergeAdBlockValue(), -1);
    EXPECT_FALSE(StandShows());
    EXPECT_FALSE(MarkShows());
}

TEST_F(AdMaxBlockDialogTest, ASkippedVideoOrFullSlotsKeepTheOfferAndTheDialog) {
    BootWithPair(16);
    Merge();
    ASSERT_TRUE(Open());
    Play("ad skip\nwait 1\ntap ui Pop/AdMaxBlocks/OKBtn\nwait 30");
    EXPECT_TRUE(Open());
    EXPECT_EQ(User().MergeAdBlockValue(), 16);
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 32, -1}));

    // Every slot taken: no video is even asked for.
    Model().ClickNotMoneyAddBlock(1);
    // Two slots were free, so filling them takes two calls.
    Model().ClickNotMoneyAddBlock(1);
    Step(30);
    // Counted afresh here because the skipped video above may already be in the total.
    const int shows = Network().CallCount(sdk::AdNetwork::Op::ShowRewardedVideo);
    // The outcome is scripted as a reward, so a video shown by mistake could not pass as a skipped
    // one.
    Play("ad reward\nwait 1\ntap ui Pop/AdMaxBlocks/OKBtn\nwait 30");
    EXPECT_EQ(Network().CallCount(sdk::AdNetwork::Op::ShowRewardedVideo), shows);
    EXPECT_TRUE(Open());
    EXPECT_EQ(User().MergeAdBlockValue(), 16);
}

TEST_F(AdMaxBlockDialogTest, AnOfferWithoutAPictureLeavesTheDialogShut) {
    BootWithPair(2048, "pref int mergemaxvalue 2048\n");
    // 4096 offers 2048, which has a picture; make the offer one without.
    User().SetMergeAdBlockValue(4096);
    // No merge is played: the offer is set by hand and the dialog asked to show directly.
    Dialog().Show();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Dialog().SetBlockShow());
    EXPECT_TRUE(ShownPictures().empty());
}

// The whole piece between the underscores must be digits: "Icon_64_big" gives 64, while
// "Block__16" has an empty piece and "Block_2x" a stray letter, so both fail.
TEST(AdMaxBlockPictureNames, TheValueSitsBetweenTheFirstAndSecondUnderscore) {
    struct Case {
        const char* name;
        bool parses;
        int value;
    };
    const Case cases[] = {
        {"Block_32", true, 32}, {"Icon_64_big", true, 64},   {"_8", true, 8},        {"Block", false, 0},
        {"Block_", false, 0},   {"Block__16", false, 0},     {"Block_x2", false, 0}, {"Block_2x", false, 0},
        {"Block_ 2", false, 0}, {"a_99999999999", false, 0},  // beyond the int range
    };
    for (const Case& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(PopAdMaxBlocksUICtrl::ValueOfName(c.name, value), c.parses) << c.name;
        // On failure only the return value is checked; the output is left unspecified.
        if (c.parses) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

}  // namespace
}  // namespace quorbital
