// Scripts that play the record offer's whole road: merge up to a new record, decline the dialog,
// then claim the offer from the board's stand, first with a skipped video, then with a watched one.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class AdScenarioTest : public GamePlayTest {
protected:
    bool DialogOpen() {
        engine::SceneObject* d = game::PopAdMaxBlocksUICtrl::Instance().popThisGo;
        return d && d->ActiveInHierarchy();
    }
    bool StandShows() {
        engine::SceneObject* stand = Model().AdMaxBlockCtrl().adMaxBlockGo;
        return stand && stand->ActiveSelf();
    }
};

TEST_F(AdScenarioTest, DeclineThenSkipThenTakeTheOfferFromTheBoard) {
    Boot(R"(pref text notmapblockskey [64,64,-1]
pref int mergemaxvalue 64
# Two 64s merge in the waiting slots: a record of 128 offers a 64.
drag slot 0 slot 1
wait 10
)");
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(User().MergeAdBlockValue(), 64);

    Play(R"(wait 130
tap ui Pop/AdMaxBlocks/CancelBtn
wait 5
)");
    EXPECT_FALSE(DialogOpen());
    EXPECT_TRUE(StandShows()) << "a declined offer waits on the board";
    // Its badge asks for a video the way the other video offers do: the play mark, not "FREE".
    engine::SceneObject* badge = Runtime().GetWorld().Find("/GameCanvas/Monitor/AdMaxBlock");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->ActiveInHierarchy());
    EXPECT_EQ(badge->Find("Caption")->GetComponent<engine::Text>()->text, "VIDEO");
    EXPECT_TRUE(badge->Find("AdIcon")->ActiveSelf()) << "a video is ready";

    Play(R"(ad skip
wait 2
tap object /model_game/ad_max_block
wait 30
)");
    EXPECT_EQ(User().MergeAdBlockValue(), 64) << "a skipped video keeps the offer";
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 128, -1}));
    EXPECT_TRUE(StandShows());

    Play(R"(ad reward
wait 2
tap object /model_game/ad_max_block
wait 30
)");
    EXPECT_EQ(User().MergeAdBlockValue(), -1);
    EXPECT_EQ(Slots(), (std::array<int, 3>{64, 128, -1}));
    EXPECT_FALSE(StandShows());
}

TEST_F(AdScenarioTest, WithoutFillTheOfferCannotBeTaken) {
    Boot(R"(pref text notmapblockskey [8,8,-1]
ad fill off
drag slot 0 slot 1
wait 130
tap ui Pop/AdMaxBlocks/OKBtn
wait 30
)");
    EXPECT_TRUE(DialogOpen()) << "no video, nothing happens";
    EXPECT_EQ(User().MergeAdBlockValue(), 8);
    EXPECT_EQ(Slots(), (std::array<int, 3>{-1, 16, -1}));
}

}  // namespace
}  // namespace quorbital
