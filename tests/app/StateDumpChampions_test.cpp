// The state dump's leaderboard: the rows as the panel would show them, without side effects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "engine/core/Runtime.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/UserInfo.h"
#include "game/services/PlayFabSDK.h"

namespace quorbital {
namespace {

// Dumps the state with no leaderboard data, then again after the player's coins have moved past a
// neighbour's, and checks that the second dump shows the new order while the manager keeps its
// own.
TEST(StateDumpChampionsTest, RowsAsShownWithThePlayerNamedYou) {
    engine::Runtime runtime;
    EXPECT_EQ(nlohmann::json::parse(DumpState(runtime))["champions"],
              nlohmann::json::parse(R"({"userRank": -1, "forward": [], "around": []})"))
        << "before any leaderboard data";

    DeraZezuDOR::PlayFabSDK::GetInstance().PlayFabId = "me";
    game::UserInfo& user = game::UserInfo::GetInstance();
    // The call takes a difference, so this brings the total to 2500 whatever the shared user held
    // before.
    user.UserCoinChange(2500 - user.TotalCoin(), true);
    game::ChampionsRankDataManager& ranks = game::ChampionsRankDataManager::Instance();
    int reports = 0;
    ranks.RegisterChampionsRankChangeCall([&](int, int) { ++reports; });
    ranks.OnRankForwardData({{"Ann", "a", 0, 9000}, {"Bob", "b", 1, 5000}, {"Cid", "c", 2, 3000}}, nullptr);
    // The player's own row arrives with 1000, which differs from the 2500 coins held, so the dump
    // below shows which of the two it uses.
    ranks.OnRankRoundSelfData({{"Dan", "d", 6, 2600}, {"Me", "me", 7, 1000}, {"Eve", "e", 8, 2400}}, nullptr);
    ASSERT_EQ(reports, 1);

    user.UserCoinChange(200, true);  // 2700: now ahead of Dan, not yet checked
    // Incoming ranks count from 0 and shown ones from 1. With 2700 the player passes Dan's 2600,
    // so the rows become You 7, Dan 8, Eve 9.
    const nlohmann::json champions = nlohmann::json::parse(DumpState(runtime))["champions"];
    EXPECT_EQ(champions, nlohmann::json::parse(R"({
        "userRank": 7,
        "forward": [{"name": "Ann", "rank": 1, "value": 9000}, {"name": "Bob", "rank": 2, "value": 5000},
                    {"name": "Cid", "rank": 3, "value": 3000}],
        "around": [{"name": "You", "rank": 7, "value": 2700}, {"name": "Dan", "rank": 8, "value": 2600},
                   {"name": "Eve", "rank": 9, "value": 2400}]})"));
    EXPECT_EQ(reports, 1) << "dumping reports no rank change";
    // The manager's rank is read after the dump, to show that dumping left it at 7.
    EXPECT_EQ(ranks.userRank, 7);
}

}  // namespace
}  // namespace quorbital
