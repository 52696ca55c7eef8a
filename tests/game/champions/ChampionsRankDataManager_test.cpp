// The champions rank data: where the player is placed among the fetched rows, how the own row is
// taken out, the upload timer and its fetches over the backend wrapper, and the two listener lists.

#include "game/champions/ChampionsRankDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/champions/ChampionsRig.h"

namespace game {
namespace {

using test::ChampionsRig;
using test::Entry;
using test::Rows;
using test::Shown;

// Rows with ids "p<position>", from firstPosition on, with the values given (best first).
Rows Pool(int firstPosition, std::vector<int> values) {
    Rows rows;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int position = firstPosition + static_cast<int>(i);
        rows.push_back({"P" + std::to_string(position), "p" + std::to_string(position), position, values[i]});
    }
    return rows;
}

// count rivals all far ahead of the player, positions 0 to count - 1.
Rows Ahead(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(1000000 - i);
    return Pool(0, values);
}

TEST(ChampionsRankTest, ShowRowsPlaceThePlayerByTheLiveTotal) {
    struct Case {
        const char* what;
        Rows pool;
        int player;  // the player's total
        bool force;  // the around list (the player always shown) or the top list
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"around: the player between positions 44 and 45",
         Pool(40, {1000, 990, 980, 970, 960, 950, 940, 930, 920}),
         955,
         true,
         {"p44:44", "me:45", "p45:46"}},
        {"around: every row above the player",
         Pool(10, {1000, 990, 980, 970, 960}),
         100,
         true,
         {"p13:13", "p14:14", "me:15"}},
        {"around: a single row above", Pool(0, {1000}), 100, true, {"p0:0", "me:1", "-"}},
        {"around: empty", {}, 100, true, {"me:0", "-", "-"}},
        {"top: three rows above, no player row",
         Pool(0, {900, 800, 700}),
         100,
         false,
         {"p0:0", "p1:1", "p2:2"}},
        {"top: two rows above (the player was third)",
         Pool(0, {900, 800}),
         100,
         false,
         {"p0:0", "p1:1", "me:2"}},
        {"top: between the second and the third row",
         Pool(0, {900, 800, 700}),
         750,
         false,
         {"p1:1", "me:2", "p2:3"}},
        {"top: a row of the same value stays ahead",
         Pool(0, {900, 800, 700}),
         800,
         false,
         {"p1:1", "me:2", "p2:3"}},
        {"top: ahead of every row", Pool(0, {900, 800, 700}), 1000, false, {"me:0", "p0:1", "p1:2"}},
        {"around: ahead of every row", Pool(7, {900, 800, 700}), 1000, true, {"me:7", "p7:8", "p8:9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChampionsRig rig;
        rig.sdk.PlayFabId = "me";
        rig.SetTotal(c.player);
        ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
        // Rows left over from an earlier build must not show through.
        Rows shown = {{"X", "stale", 99, 1}, {"X", "stale", 99, 1}, {"X", "stale", 99, 1}};
        ranks.AnalysisData(c.force, 3, shown, c.pool);
        EXPECT_EQ(Shown(shown), c.shown);
        for (const Entry& e : shown)
            if (e.PlayFabId == "me") {
                EXPECT_EQ(e.StatValue, c.player);
                EXPECT_EQ(e.DisplayName, "") << "the player's row keeps no name";
            }
    }
}

TEST(ChampionsRankTest, TheOwnRowIsTakenOutAndTheRowsBelowMoveUp) {
    struct Case {
        const char* what;
        Rows pool;
        std::vector<std::string> left;
    };
    auto row = [](const char* id, int position) { return Entry{id, id, position, 0}; };
    const Case cases[] = {
        {"no own row: unchanged, no renumbering",
         {row("a", 5), row("b", 6), row("c", 7)},
         {"a:5", "b:6", "c:7"}},
        {"own row in the middle",
         {row("a", 5), row("me", 6), row("b", 7), row("c", 8)},
         {"a:5", "b:6", "c:7"}},
        {"own row first", {row("me", 0), row("a", 1)}, {"a:0"}},
        {"own row last", {row("a", 3), row("me", 4)}, {"a:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChampionsRig rig;
        rig.sdk.PlayFabId = "me";
        Rows pool = c.pool;
        ChampionsRankDataManager::Instance().PoolDataRemoveSelf(pool);
        EXPECT_EQ(Shown(pool), c.left);
    }
}

TEST(ChampionsRankTest, TheStatisticIsTheTotalTowardZeroAndCappedAt32Bits) {
    struct Case {
        double total;
        int value;
    };
    const Case cases[] = {
        {0, 0},
        {2000.9, 2000},
        {2147483646.0, 2147483646},
        {2147483647.0, 2147483647},
        {2147483648.0, 2147483647},
        {1e15, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(ChampionsRankDataManager::StatValueOf(c.total), c.value) << c.total;
}

TEST(ChampionsRankTest, UploadThenBothFetchesThenEveryThirtySecondsOnlyWhenTheTotalMoved) {
    ChampionsRig rig;
    rig.LogIn();
    rig.SetTotal(5000);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    std::vector<bool> states;
    ranks.RegisterDataStateCall([&](bool completed) { states.push_back(completed); });
    EXPECT_EQ(states, std::vector<bool>{false}) << "told the current state at once";

    ranks.UpdateServer();  // as the start-up does after the login
    EXPECT_EQ(rig.Uploads(), std::vector<int>{5000});
    EXPECT_EQ(rig.LastBodyTo("UpdatePlayerStatistics"),
              nlohmann::json::parse(R"({"Statistics": [{"StatisticName": "champions", "Value": 5000}]})"));

    // While the upload is on its way both countdowns stand still.
    rig.Frames(600);
    EXPECT_FLOAT_EQ(ranks.updateServerTimeNow, 30.0f);
    EXPECT_FLOAT_EQ(ranks.CheckSlefRankTimeNow, 3.0f);
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 0);

    rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"),
                           ChampionsRig::Ok(nlohmann::json::object()));
    rig.Frames(1);
    EXPECT_FALSE(ranks.dataUpdating);
    EXPECT_EQ(
        rig.LastBodyTo("GetLeaderboardAroundPlayer"),
        nlohmann::json::parse(R"({"StatisticName": "champions", "PlayFabId": "me", "MaxResultsCount": 10})"));
    EXPECT_EQ(
        rig.LastBodyTo("GetLeaderboard"),
        nlohmann::json::parse(R"({"StatisticName": "champions", "StartPosition": 0, "MaxResultsCount": 3})"));
    EXPECT_EQ(states, (std::vector<bool>{false, false, false}));

    rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboardAroundPlayer"),
                           ChampionsRig::Board({{"R", "r", 0, 9000}, {"Me", "me", 1, 4000}}));
    rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboard"),
                           ChampionsRig::Board({{"R", "r", 0, 9000}, {"Me", "me", 1, 4000}}));
    rig.Frames(1);
    EXPECT_EQ(states, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(ranks.InitCompleted());
    EXPECT_EQ(Shown(ranks.aroundRankPoolData), std::vector<std::string>{"r:0"}) << "own row taken out";
    EXPECT_EQ(ranks.userRank, 1);

    // Thirty seconds on, the total has not moved: nothing is sent and the countdown starts again.
    rig.Frames(1790);
    EXPECT_EQ(rig.Uploads().size(), 1u);
    rig.Frames(20);
    EXPECT_EQ(rig.Uploads().size(), 1u);
    EXPECT_GT(ranks.updateServerTimeNow, 29.0f);
    EXPECT_FALSE(ranks.dataUpdating);

    // Once it has moved, the next regular attempt sends it.
    rig.SetTotal(6000);
    rig.Frames(1760);
    EXPECT_EQ(rig.Uploads().size(), 1u);
    rig.Frames(40);
    EXPECT_EQ(rig.Uploads(), (std::vector<int>{5000, 6000}));
}

TEST(ChampionsRankTest, AFailedUploadIsSentAgainAfterAPauseOnlyWhenTheTotalMoved) {
    ChampionsRig rig;
    rig.LogIn();
    rig.SetTotal(5000);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    ranks.UpdateServer();
    rig.SetTotal(5100);  // earned while the upload is on its way
    rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"), ChampionsRig::Refused());
    rig.Frames(1);
    EXPECT_FALSE(ranks.dataUpdating) << "the countdowns run again";
    rig.Frames(27);
    EXPECT_EQ(rig.Uploads(), std::vector<int>{5000}) << "not before the pause (0.5 s)";
    rig.Frames(4);
    EXPECT_EQ(rig.Uploads(), (std::vector<int>{5000, 5100}));

    // Refused again with the total unchanged: nothing more until the regular attempt.
    rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"), ChampionsRig::Refused());
    rig.Frames(1);
    rig.Frames(300);
    EXPECT_EQ(rig.Uploads(), (std::vector<int>{5000, 5100}));
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 0) << "no fetch after a failed upload";
    rig.SetTotal(5200);
    rig.Frames(30 * 60);
    EXPECT_EQ(rig.Uploads(), (std::vector<int>{5000, 5100, 5200}));
}

TEST(ChampionsRankTest, ATotalBeyond32BitsIsUploadedAndComparedAsTheLargest32BitValue) {
    ChampionsRig rig;
    rig.LogIn();
    rig.SetTotal(3e9);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    ranks.UpdateServer();
    rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"),
                           ChampionsRig::Ok(nlohmann::json::object()));
    rig.Frames(1);
    rig.SetTotal(4e9);
    ranks.UpdateServer();
    EXPECT_EQ(rig.Uploads(), std::vector<int>{2147483647});
}

TEST(ChampionsRankTest, AnUploadBeforeTheLoginWaitsForIt) {
    ChampionsRig rig;
    rig.SetTotal(5000);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    ranks.UpdateServer();
    EXPECT_FALSE(ranks.dataUpdating) << "the countdowns keep running";
    rig.LogIn();
    ranks.UpdateServer();
    EXPECT_EQ(rig.Uploads(), std::vector<int>{5000});
}

TEST(ChampionsRankTest, AFailedFetchIsSentAgainAfterAGrowingPause) {
    ChampionsRig rig;
    rig.LogIn();
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    ranks.UpdateServer();
    rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"),
                           ChampionsRig::Ok(nlohmann::json::object()));
    rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboard"), ChampionsRig::Board(Ahead(3)));
    rig.Frames(1);
    const std::string around = "GetLeaderboardAroundPlayer";
    ASSERT_EQ(rig.CountTo(around.c_str()), 1);
    // Refused three times: sent again after 0.5 s, then 1 s, then 2 s.
    const int pauses[] = {30, 60, 120};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        rig.http.QueueResponse(ChampionsRig::Url(around.c_str()), ChampionsRig::Refused());
        rig.Frames(1);
        rig.Frames(pauses[i] - 3);
        EXPECT_EQ(rig.CountTo(around.c_str()), 1 + i) << "not before the pause";
        rig.Frames(4);
        EXPECT_EQ(rig.CountTo(around.c_str()), 2 + i);
    }
    EXPECT_FALSE(ranks.InitCompleted());
    rig.http.QueueResponse(ChampionsRig::Url(around.c_str()), ChampionsRig::Board(Ahead(2)));
    rig.Frames(1);
    EXPECT_TRUE(ranks.InitCompleted());
    EXPECT_EQ(ranks.userRank, 2);
}

TEST(ChampionsRankTest, AFetchAskedForWhileOneIsOnItsWayJoinsItAndIsSentOnceMoreAfter) {
    ChampionsRig rig;
    rig.LogIn();
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    std::vector<std::string> heard;
    ranks.GetRankForwardData([&](const Rows& rows) { heard.push_back("a" + std::to_string(rows.size())); });
    ranks.GetRankForwardData([&](const Rows& rows) { heard.push_back("b" + std::to_string(rows.size())); });
    ranks.GetRankForwardData(nullptr);
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 1) << "the later asks join the one on its way";

    rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboard"), ChampionsRig::Board(Ahead(3)));
    rig.Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a3", "b3"}));
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 2) << "fetched once more for what changed meanwhile";
    rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboard"), ChampionsRig::Board(Ahead(2)));
    rig.Frames(600);
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 2);
    EXPECT_EQ(heard.size(), 2u);
}

// A list the backend keeps refusing while the uploads go through: every upload asks for both
// lists again, and those asks join the fetch that is retrying rather than starting more of them.
TEST(ChampionsRankTest, UploadsDoNotMultiplyAFetchThatKeepsFailing) {
    ChampionsRig rig;
    rig.LogIn();
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    const std::string around = "GetLeaderboardAroundPlayer";
    for (int i = 0; i < 400; ++i) {
        rig.http.QueueResponse(ChampionsRig::Url("UpdatePlayerStatistics"),
                               ChampionsRig::Ok(nlohmann::json::object()));
        rig.http.QueueResponse(ChampionsRig::Url("GetLeaderboard"), ChampionsRig::Board(Ahead(3)));
        rig.http.QueueResponse(ChampionsRig::Url(around.c_str()), ChampionsRig::Refused());
    }
    rig.SetTotal(1000);
    ranks.UpdateServer();
    // Five minutes, the total moving all the time: an upload every 30 s, ten in all (0 s to 270 s).
    for (int second = 0; second < 300; ++second) {
        rig.SetTotal(1000 + second);
        rig.Frames(60);
    }
    EXPECT_EQ(rig.Uploads().size(), 10u);
    // One fetch retrying: after 0.5, 1, 2 and 4 s, then every 5 s: about 63 in five minutes (each
    // upload adding a fetch of its own would make several hundred).
    EXPECT_GE(rig.CountTo(around.c_str()), 60);
    EXPECT_LE(rig.CountTo(around.c_str()), 66);
    // The other list is fetched after every upload (its answer comes, so none is retrying).
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 10);
}

TEST(ChampionsRankTest, RankListenersHearTheFirstRankThenOnlyMoves) {
    ChampionsRig rig;
    rig.sdk.PlayFabId = "me";
    rig.SetTotal(100);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    std::vector<std::pair<int, int>> first, second;
    ranks.RegisterChampionsRankChangeCall([&](int kind, int rank) { first.emplace_back(kind, rank); });
    EXPECT_TRUE(first.empty()) << "no rank known yet: nothing at once";

    // Positions 0..9 with values 1000, 900, ..., 100 around the player.
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) values.push_back(1000 - 100 * i);
    ranks.OnRankRoundSelfData(Pool(0, values), nullptr);
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{ChampionsRankDataManager::RANK_Init, 10}}));

    // The same rank again: no second report.
    ranks.CheckSelfRank();
    EXPECT_EQ(first.size(), 1u);

    // A listener registered once the rank is known hears it at once as a first report.
    ranks.RegisterChampionsRankChangeCall([&](int kind, int rank) { second.emplace_back(kind, rank); });
    EXPECT_EQ(second, (std::vector<std::pair<int, int>>{{ChampionsRankDataManager::RANK_Init, 10}}));

    rig.SetTotal(750);  // passes the rows worth 700 down to 100
    ranks.CheckSelfRank();
    rig.SetTotal(450);
    ranks.CheckSelfRank();
    const std::vector<std::pair<int, int>> moves = {{ChampionsRankDataManager::RANK_Upper, 3},
                                                    {ChampionsRankDataManager::RANK_Down, 6}};
    using Reports = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Reports(first.begin() + 1, first.end()), moves);
    EXPECT_EQ(Reports(second.begin() + 1, second.end()), moves);

    // The data state: told at once, true only while both lists are in.
    std::vector<bool> states;
    ranks.RegisterDataStateCall([&](bool completed) { states.push_back(completed); });
    ranks.OnRankForwardData(Ahead(3), nullptr);
    ranks.ClearForwardRankData();
    EXPECT_EQ(states, (std::vector<bool>{false, true, false}));
}

TEST(ChampionsRankTest, TheSelfRankCheckRunsEveryThreeSecondsAndOnThePanelsReadDuringAnUpload) {
    ChampionsRig rig;
    rig.LogIn();
    rig.SetTotal(100);
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    std::vector<std::pair<int, int>> reports;
    ranks.RegisterChampionsRankChangeCall([&](int kind, int rank) { reports.emplace_back(kind, rank); });
    ranks.OnRankRoundSelfData(Pool(0, {900, 800, 700, 600, 500}), nullptr);
    ASSERT_EQ(reports.size(), 1u);

    // The total climbs between checks: the rank follows at the next check, 3 s after the last one.
    rig.SetTotal(650);
    rig.Frames(175);
    EXPECT_EQ(reports.size(), 1u);
    rig.Frames(10);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], (std::pair<int, int>{ChampionsRankDataManager::RANK_Upper, 3}));

    // An upload on its way stops the countdowns, but the panel's read still checks at once.
    ranks.UpdateServer();
    ASSERT_TRUE(ranks.dataUpdating);
    rig.SetTotal(950);
    rig.Frames(400);
    EXPECT_EQ(reports.size(), 2u);
    const Rows& around = ranks.GetAroundRankShowData();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], (std::pair<int, int>{ChampionsRankDataManager::RANK_Upper, 0}));
    EXPECT_EQ(Shown(around), (std::vector<std::string>{"me:0", "p0:1", "p1:2"}));
    EXPECT_EQ(&around, &ranks.aroundRankShowData) << "the same list object every time";
}

TEST(ChampionsRankTest, NoRankIsReportedWithoutAnAccountIdOrBeforeTheRowsAroundThePlayer) {
    ChampionsRig rig;
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    std::vector<std::pair<int, int>> reports;
    ranks.RegisterChampionsRankChangeCall([&](int kind, int rank) { reports.emplace_back(kind, rank); });
    ranks.CheckSelfRank();  // no login: the player's row is not recognised
    rig.LogIn();
    rig.Frames(400);  // checks every 3 s, nothing fetched yet
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ranks.userRank, -1);
    ranks.OnRankRoundSelfData(Ahead(4), nullptr);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{ChampionsRankDataManager::RANK_Init, 4}}));
}

}  // namespace
}  // namespace game
