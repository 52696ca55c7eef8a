// Escape in a whole game: it closes the topmost open dialog exactly as that dialog's close button
// does (the same sounds, the same state after), one dialog a press, and leaves a dialog open
// where it has no way out at that moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameZone.h"
#include "game/ui/PopAdMaxBlocksUICtrl.h"
#include "game/ui/TipHavingFunUICtrl.h"
#include "game/ui/TipNetworkErrorUICtrl.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class DialogEscapeTest : public GamePlayTest {
protected:
    bool Open(const std::string& uiPath) {
        engine::SceneObject* o = Runtime().GetWorld().Find("/UICanvas/" + uiPath);
        return o && o->ActiveInHierarchy();
    }
    engine::RecordingAudioDevice& Audio() {
        return static_cast<engine::RecordingAudioDevice&>(Runtime().Audio());
    }
    // The leaderboard's rows, as the backend would give them: the rank badge shows with them.
    void RankDataArrives() {
        using Entry = game::ChampionsRankDataManager::Entry;
        const game::ChampionsRankDataManager::EntryList rows = {Entry{"Ann", "A1", 0, 900000},
                                                                Entry{"Bob", "B2", 1, 5000}};
        game::ChampionsRankDataManager& ranks = game::ChampionsRankDataManager::Instance();
        ranks.OnRankForwardData(rows, nullptr);
        ranks.OnRankRoundSelfData(rows, nullptr);
    }
    // The clips played while the script runs.
    std::vector<std::string> ClipsOf(const std::string& script) {
        Audio().ClearCalls();
        Play(script);
        return Audio().PlayedClips();
    }
};

TEST_F(DialogEscapeTest, EscapeClosesTheTopmostDialogAsItsCloseButtonDoes) {
    struct Case {
        const char* what;
        void (*show)();        // opens a dialog nothing in the game opens by a press; may be null
        std::string open;      // then played
        const char* dialog;    // closed by the press
        const char* closeBtn;  // the button a player would press
        const char* stays;     // the dialog under it, still open; null for none
        bool canActionAfter;
    };
    const std::string settings = "tap ui Main/LeftTop/SettintsBtn\nwait 5\n";
    const Case cases[] = {
        {"the upgrades panel", nullptr, "tap ui Main/Middle/ToolBtns/UpBtn\nwait 5\n", "Pop/PopTools",
         "Pop/PopTools/Middle/CloseBtn", nullptr, true},
        {"the settings", nullptr, settings, "Pop/Setting", "Pop/Setting/CloseBtn", nullptr, true},
        {"the leaderboard", nullptr, "tap ui MainUI/RightTop/ChampionsBtn\nwait 5\n", "Pop/Champions",
         "Pop/Champions/CloseBtn", nullptr, true},
        {"the statistics over the settings", nullptr, settings + "tap ui Pop/Setting/StatsBtn\nwait 5\n",
         "Pop/Statistics", "Pop/Statistics/CloseBtn", "Pop/Setting", false},
        {"the settings' notice", nullptr, settings + "tap ui Pop/Setting/CopyBtn\nwait 5\n",
         "Pop/Setting/Notice", "Pop/Setting/Notice/OKBtn", "Pop/Setting", false},
        {"the network notice", [] { game::TipNetworkErrorUICtrl::Instance().Show(); }, "wait 2\n",
         "Tip/NetError", "Tip/NetError/OKBtn", nullptr, true},
        // Declined once its cancel button takes presses, 2 s after it opens.
        {"the offered block",
         [] {
             game::UserInfo::GetInstance().SetMergeAdBlockValue(8);
             game::PopAdMaxBlocksUICtrl::Instance().Show();
         },
         "wait 130\n", "Pop/AdMaxBlocks", "Pop/AdMaxBlocks/CancelBtn", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot("wait 5\n");
        RankDataArrives();
        const auto open = [&] {
            if (c.show) c.show();
            Play(c.open);
        };
        open();
        ASSERT_TRUE(Open(c.dialog));
        const std::vector<std::string> byButton = ClipsOf(std::string("tap ui ") + c.closeBtn + "\nwait 2\n");
        ASSERT_FALSE(Open(c.dialog));
        const bool canActionByButton = game::GameZone::CanAction();
        if (c.stays) Play(std::string("tap ui ") + c.stays + "/CloseBtn\nwait 2\n");

        open();
        ASSERT_TRUE(Open(c.dialog));
        const std::vector<std::string> byKey = ClipsOf("key escape\nwait 2\n");
        EXPECT_FALSE(Open(c.dialog));
        if (c.stays) {
            EXPECT_TRUE(Open(c.stays)) << "one press closes one dialog";
        }
        EXPECT_EQ(game::GameZone::CanAction(), c.canActionAfter);
        EXPECT_EQ(canActionByButton, c.canActionAfter);
        EXPECT_FALSE(byKey.empty());
        EXPECT_EQ(byKey, byButton) << "the same sounds as the button";
        if (c.stays) {
            Play("key escape\nwait 2\n");
            EXPECT_FALSE(Open(c.stays)) << "the next press closes the next one";
            EXPECT_TRUE(game::GameZone::CanAction());
        }
        session.reset();
    }
}

// Away for 7,168 seconds at 200 coins an hour: 398 coins offered (as the offline dialog's own test).
TEST_F(DialogEscapeTest, EscapeLeavesADialogOpenWhileItHasNoWayOut) {
    nowMs = (1766620800LL + 7168) * 1000;
    Boot(R"(pref float offlinetimestamp 1766620800
pref int offlineearningbuycount 1
pref float coin 5
wait 240
)");
    ASSERT_TRUE(Open("Pop/OfflineEarn"));
    // Its plain button takes presses two seconds after the dialog opens; until then only the
    // video offer can be pressed.
    Play("key escape\nwait 2\n");
    EXPECT_TRUE(Open("Pop/OfflineEarn"));
    EXPECT_EQ(User().Coin(), 5.0);
    Play("wait 130\nkey escape\nwait 2\n");
    EXPECT_FALSE(Open("Pop/OfflineEarn"));
    EXPECT_EQ(User().Coin(), 403.0) << "the plain amount, as its button gives";
    EXPECT_TRUE(game::GameZone::CanAction());

    // The rating prompt ends only with a rating.
    game::TipHavingFunUICtrl::Instance().Show();
    Play("key escape\nwait 2\nkey escape\nwait 2\n");
    EXPECT_TRUE(Open("Tip/HavingFun"));
    EXPECT_FALSE(game::GameZone::CanAction());
}

}  // namespace
}  // namespace quorbital
