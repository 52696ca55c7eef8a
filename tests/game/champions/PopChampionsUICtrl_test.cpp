// The leaderboard panel in the game's own screens, on the real rank data: the rows it shows, the
// player's own row, opening from the HUD's rank badge and closing.

#include "game/champions/PopChampionsUICtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/Text.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/services/PlayFabSDK.h"
#include "game/ui/HudTestKit.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

using Entry = DeraZezuDOR::PlayerLeaderboardEntry;
using Rows = std::vector<Entry>;
using test::HudOptions;
using test::HudRun;

constexpr const char* kPanel = "Pop/Champions";
constexpr const char* kBadge = "MainUI/RightTop/ChampionsBtn";

// The game screens started with the leaderboard wired in, the player logged in as "me" with the total
// given, and the backend's two lists delivered.
struct PanelRun {
    PanelRun(double total, Rows forward, Rows around) : run(HudOptions{.realRankData = true}) {
        run.Start();
        DeraZezuDOR::PlayFabSDK::GetInstance().PlayFabId = "me";
        UserInfo& user = UserInfo::GetInstance();
        user.UserCoinChange(total - user.TotalCoin(), true);
        ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
        ranks.OnRankRoundSelfData(std::move(around), nullptr);
        ranks.OnRankForwardData(std::move(forward), nullptr);
    }
    // "rank|title|money|self" of a row, or "hidden".
    std::string Row(const std::string& name) {
        const std::string path = std::string(kPanel) + "/" + name;
        if (!run.Ui(path)->ActiveSelf()) return "hidden";
        return run.UiText(path + "/Rank")->text + "|" + run.UiText(path + "/Title")->text + "|" +
               run.UiText(path + "/Money")->text + (run.Ui(path + "/Self")->ActiveSelf() ? "|self" : "");
    }
    std::vector<std::string> Block(const char* baseName) {
        std::vector<std::string> rows;
        for (int i = 0; i < 3; ++i) rows.push_back(Row(baseName + std::to_string(i)));
        return rows;
    }
    HudRun run;
};

TEST(PopChampionsTest, RowsShowTheTopAndTheRowsAroundThePlayer) {
    struct Case {
        const char* what;
        double total;
        Rows forward, around;  // as the backend sends them, the player's own row included
        std::vector<std::string> top, round;
    };
    const Case cases[] = {
        {"only two players: the third rows are hidden",
         500,
         {{"Ann", "a", 0, 12500}, {"Me", "me", 1, 400}},
         {{"Ann", "a", 0, 12500}, {"Me", "me", 1, 400}},
         {"1|Ann|12.5K", "2|You|500|self", "hidden"},
         {"1|Ann|12.5K", "2|You|500|self", "hidden"}},
        {"the player first: the mark, 1 and You at the top",
         1000,
         {{"Ann", "a", 0, 900}, {"Bob", "b", 1, 800}, {"Cid", "c", 2, 700}},
         {{"Ann", "a", 0, 900}, {"Bob", "b", 1, 800}, {"Me", "me", 2, 650}, {"Cid", "c", 3, 700}},
         {"1|You|1K|self", "2|Ann|900", "3|Bob|800"},
         {"1|You|1K|self", "2|Ann|900", "3|Bob|800"}},
        {"far down: the top three and the player between the rows around",
         950,
         {{"Ann", "a", 0, 5000000}, {"Bob", "b", 1, 40000}, {"Cid", "c", 2, 1500}},
         {{"Dan", "d", 40, 990}, {"Eve", "e", 41, 960}, {"Me", "me", 42, 900}, {"Fay", "f", 43, 940}},
         {"1|Ann|5M", "2|Bob|40K", "3|Cid|1.5K"},
         {"42|Eve|960", "43|You|950|self", "44|Fay|940"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRun p(c.total, c.forward, c.around);
        p.run.Tap(kBadge);
        ASSERT_TRUE(p.run.Ui(kPanel)->ActiveSelf());
        EXPECT_EQ(p.Block("Item_"), c.top);
        EXPECT_EQ(p.Block("ItemRound_"), c.round);
    }
}

TEST(PopChampionsTest, TheBadgeOpensThePanelWhichHoldsTheGateUntilClosed) {
    PanelRun p(500, {{"Ann", "a", 0, 900}}, {{"Ann", "a", 0, 900}});
    EXPECT_FALSE(p.run.Ui(kPanel)->ActiveSelf()) << "hidden from start";
    ASSERT_TRUE(p.run.Ui(kBadge)->ActiveSelf()) << "both lists are in";
    EXPECT_EQ(p.run.UiText(std::string(kBadge) + "/Rank")->text, "#2");

    int opened = 0;
    MainUICtrl::Instance().ChampionesClickCall = [&] { ++opened; };
    p.run.Tap(kBadge);
    EXPECT_TRUE(p.run.Ui(kPanel)->ActiveSelf());
    EXPECT_FALSE(GameZone::CanAction());
    EXPECT_EQ(opened, 1);

    // The content is laid out on opening and stays while the panel is open.
    p.run.Tap(std::string(kPanel) + "/CloseBtn");
    EXPECT_FALSE(p.run.Ui(kPanel)->ActiveSelf());
    EXPECT_TRUE(GameZone::CanAction());
    const std::vector<std::string>& clips =
        static_cast<engine::RecordingAudioDevice&>(p.run.runtime.Audio()).PlayedClips();
    EXPECT_EQ(std::count(clips.begin(), clips.end(), std::string(SoundManager::Sound_UIBtnClick)), 2)
        << "the badge and the close button click";
}

TEST(PopChampionsTest, TheContentIsRecomputedOnEveryOpening) {
    PanelRun p(500, {{"Ann", "a", 0, 900}, {"Bob", "b", 1, 800}},
               {{"Ann", "a", 0, 900}, {"Bob", "b", 1, 800}});
    p.run.Tap(kBadge);
    EXPECT_EQ(p.Row("ItemRound_2"), "3|You|500|self");
    UserInfo::GetInstance().UserCoinChange(350, true);  // the total is now 850
    EXPECT_EQ(p.Row("ItemRound_2"), "3|You|500|self") << "not refreshed while open";
    p.run.Tap(std::string(kPanel) + "/CloseBtn");
    p.run.Tap(kBadge);
    EXPECT_EQ(p.Block("ItemRound_"), (std::vector<std::string>{"1|Ann|900", "2|You|850|self", "3|Bob|800"}));
    EXPECT_EQ(p.Block("Item_"), (std::vector<std::string>{"1|Ann|900", "2|You|850|self", "3|Bob|800"}));
}

TEST(PopChampionsTest, ALongNameIsSetSmallerSoThatItStaysClearOfTheValue) {
    PanelRun p(500, {{"QuasarWolfOfTheOuterRings", "a", 0, 900}, {"Bob", "b", 1, 800}},
               {{"Bob", "b", 1, 800}});
    p.run.Tap(kBadge);
    const std::string first = std::string(kPanel) + "/Item_0/Title";
    const std::string second = std::string(kPanel) + "/Item_1/Title";
    // 25 characters in a 400-unit box: about 28.6 instead of 44; a short name keeps the usual size.
    EXPECT_NEAR(p.run.UiText(first)->fontSize, 28.57f, 0.01f);
    EXPECT_FLOAT_EQ(p.run.UiText(second)->fontSize, 44.0f);

    // The same row object with a short name again is back at the usual size.
    ChampionsRankDataManager::Instance().OnRankForwardData({{"Ann", "a", 0, 900}}, nullptr);
    p.run.Tap(std::string(kPanel) + "/CloseBtn");
    p.run.Tap(kBadge);
    EXPECT_EQ(p.run.UiText(first)->text, "Ann");
    EXPECT_FLOAT_EQ(p.run.UiText(first)->fontSize, 44.0f);
}

}  // namespace
}  // namespace game
