// The statistics as a player makes them: merges, videos watched to their reward, the time played,
// in the dump and on the screen the settings dialog opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class StatisticsTest : public GamePlayTest {
protected:
    nlohmann::json Figures() { return nlohmann::json::parse(DumpState(Runtime()))["statistics"]; }
    std::string Shown(const char* row) {
        engine::SceneObject* o =
            Runtime().GetWorld().Find(std::string("/UICanvas/Pop/Statistics/Rows/") + row + "/Value");
        return o ? o->GetComponent<engine::Text>()->text : "<missing>";
    }
    bool Showing(const char* path) {
        engine::SceneObject* o = Runtime().GetWorld().Find(path);
        return o && o->ActiveInHierarchy();
    }
};

// Four blocks bought and merged into a 4 (three merges), a block had for a video, a video closed
// early, ten seconds of play.
constexpr const char* kPlay =
    "call buy-block\n"
    "call buy-block\n"
    "wait 3\n"
    "drag slot 1 slot 0\n"
    "call buy-block\n"
    "call buy-block\n"
    "wait 3\n"
    "drag slot 2 slot 1\n"
    "drag slot 1 slot 0\n"
    "wait 150\n"
    "tap ui Pop/AdMaxBlocks/CancelBtn\n"
    "ad reward\n"
    "tap ui Main/Middle/ToolBtns/AdBlockBtn\n"
    "wait 2\n"
    "ad skip\n"
    "tap ui Main/Middle/ToolBtns/AdBlockBtn\n"
    "wait 2\n";

TEST_F(StatisticsTest, TheDumpCountsWhatThePlayerDid) {
    Boot(std::string("pref float stattimeplayed 3600\n") + kPlay);
    EXPECT_EQ(Slots(), (std::array<int, 3>{4, 1, -1}));
    nlohmann::json figures = Figures();
    EXPECT_EQ(figures["blocksMerged"], 3);
    EXPECT_EQ(figures["videosWatched"], 1);
    EXPECT_EQ(figures["highestBlock"], 4);
    EXPECT_EQ(figures["offlineEarned"], 0.0);
    EXPECT_EQ(figures["totalEarned"], 2000.0);
    const double played = figures["timePlayed"].get<double>();
    EXPECT_GT(played, 3600.0);
    EXPECT_LT(played, 3610.0);

    // Ten more seconds: the store has them once they are whole.
    Play("wait 600\n");
    EXPECT_NEAR(Figures()["timePlayed"].get<double>(), played + 10.0, 0.02);
    EXPECT_GE(Runtime().Store().GetDouble("stattimeplayed"), played + 0.01);
}

TEST_F(StatisticsTest, TheSettingsDialogOpensTheScreenWithTheFigures) {
    Boot(std::string("pref float totalcoin 1234567\npref float statofflineearned 4200\n"
                     "pref float stattimeplayed 3700\n") +
         kPlay);
    Play("tap ui Main/LeftTop/SettintsBtn\nwait 5\ntap ui Pop/Setting/StatsBtn\nwait 5\n");
    ASSERT_TRUE(Showing("/UICanvas/Pop/Statistics"));
    EXPECT_EQ(Shown("Total"), "$1.2M");
    EXPECT_EQ(Shown("Time"), "01:01:45");  // and the five seconds played here
    EXPECT_EQ(Shown("Highest"), "4");
    EXPECT_EQ(Shown("Merged"), "3");
    EXPECT_EQ(Shown("Videos"), "1");
    EXPECT_EQ(Shown("Offline"), "$4.2K");

    // The time played goes on while the screen is up.
    Play("wait 60\n");
    EXPECT_EQ(Shown("Time"), "01:01:46");

    // Closing goes back to the settings, which still hold the board's input.
    Play("tap ui Pop/Statistics/CloseBtn\nwait 2\n");
    EXPECT_FALSE(Showing("/UICanvas/Pop/Statistics"));
    EXPECT_TRUE(Showing("/UICanvas/Pop/Setting"));
    EXPECT_FALSE(game::GameZone::CanAction());
}

}  // namespace
}  // namespace quorbital
