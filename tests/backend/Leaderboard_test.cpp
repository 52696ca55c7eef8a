// Statistics and leaderboards: aggregation, order, ties and the around-player window.
#include "BackendTestSupport.h"

namespace backend::test {
namespace {

// Each TEST_P here runs once for every backend kind that the instantiation at the end supplies.
// The helpers work through the harness H(): Board fills the leaderboard, Around asks for a window
// of it, and Positions reduces a reply to the numbers that are compared.
class LeaderboardTest : public BackendTest {
protected:
    // Players p0..p{n-1} with values from `top` down in steps of 10, so pK sits at position K.
    std::vector<Player> Board(int n, int32_t top = 1000) {
        // A board of 0 gives an empty vector and sends nothing. With the default top, dev0 has
        // 1000, dev1 has 990 and dev11 has 890. The values differ, so the tie rule plays no part
        // in tests that use this board.
        std::vector<Player> players;
        for (int i = 0; i < n; ++i) players.push_back(H().WithScore("dev" + std::to_string(i), top - 10 * i));
        return players;
    }
    // The caller's ticket authenticates the request, while the target decides whose position the
    // window is built around. Without a target no PlayFabId is sent at all, and the window is
    // built around the caller.
    Reply Around(const Player& caller, int count, const std::string& target = "") {
        json body = {{"StatisticName", "champions"}, {"MaxResultsCount", count}};
        if (!target.empty()) body["PlayFabId"] = target;
        return H().Call("GetLeaderboardAroundPlayer", body, caller.ticket);
    }
    // The numbers are kept in the order the rows arrived, so comparing the result with a list
    // checks the sorting as well as which rows came back. An empty leaderboard gives an empty
    // vector.
    static std::vector<int> Positions(const Reply& r) {
        std::vector<int> out;
        for (const json& row : r.Data()["Leaderboard"]) out.push_back(row["Position"]);
        return out;
    }
};

// One update under one aggregation method. An absent prior means the player has no value before
// the tested send, which is a different case from a prior of 0.
struct AggregationCase {
    const char* what;
    Aggregation method;
    std::optional<int32_t> prior;
    int32_t sent;
    std::optional<int32_t> stored;  // absent: refused with StatisticValueAggregationOverflow
};

// The refused cases lie just outside the 32-bit range. INT32_MAX - 1 plus 1 is INT32_MAX and is
// stored, while INT32_MAX - 1 plus 2 is one too many. INT32_MIN plus -1 fails at the other end.
TEST_P(LeaderboardTest, Aggregation) {
    const AggregationCase cases[] = {
        {"Last, first value", Aggregation::Last, std::nullopt, 50, 50},
        {"Last, lower replaces", Aggregation::Last, 80, 50, 50},
        {"Last, higher replaces", Aggregation::Last, 20, 50, 50},
        {"Max, first value stored as sent", Aggregation::Max, std::nullopt, -5, -5},
        {"Max, lower kept out", Aggregation::Max, 80, 50, 80},
        {"Max, higher taken", Aggregation::Max, 20, 50, 50},
        {"Min, first value", Aggregation::Min, std::nullopt, 50, 50},
        {"Min, lower taken", Aggregation::Min, 80, 50, 50},
        {"Min, higher kept out", Aggregation::Min, 20, 50, 20},
        {"Sum, first value", Aggregation::Sum, std::nullopt, 50, 50},
        {"Sum, adds", Aggregation::Sum, 20, 50, 70},
        {"Sum, negative adds", Aggregation::Sum, 20, -50, -30},
        {"Sum, up to the largest value", Aggregation::Sum, INT32_MAX - 1, 1, INT32_MAX},
        {"Sum, past the largest value", Aggregation::Sum, INT32_MAX - 1, 2, std::nullopt},
        {"Sum, past the smallest value", Aggregation::Sum, INT32_MIN, -1, std::nullopt},
    };
    for (const AggregationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A harness of its own for each case, in place of the fixture's: the cases reuse the same
        // device and statistic name but need another method and, for the first-value cases, no
        // value left from the case before.
        ApiHarness h(GetParam());
        TitleSettings settings;
        settings.aggregations["score"] = c.method;
        h.Configure(settings);
        Player p = h.Login("device");
        auto send = [&](int32_t value) {
            return h.Call("UpdatePlayerStatistics",
                          {{"Statistics", {{{"StatisticName", "score"}, {"Value", value}}}}}, p.ticket);
        };
        // The prior value goes through the same call as the tested one. It is the first value for
        // the statistic, so it is stored as sent under any of the methods, and the second send
        // then has something to combine with.
        if (c.prior) {
            ASSERT_EQ(send(*c.prior).status, 200);
        }
        Reply r = send(c.sent);
        // Read back before looking at the outcome, because a refused update must also be shown to
        // have left the old value in place.
        Reply stats = h.Call("GetPlayerStatistics", {{"StatisticNames", {"score"}}}, p.ticket);
        if (c.stored) {
            EXPECT_EQ(r.status, 200) << r.body.dump();
            // The size is asserted first, since the lines after it index row 0 and would have
            // nothing to read in an empty list.
            ASSERT_EQ(stats.Data()["Statistics"].size(), 1u);
            EXPECT_EQ(stats.Data()["Statistics"][0]["Value"], *c.stored);
            EXPECT_EQ(stats.Data()["Statistics"][0]["Version"], 0);
        } else {
            // Both refused cases have a prior, which the comparison below dereferences. A new
            // overflow case needs one too.
            EXPECT_EQ(r.Error(), "StatisticValueAggregationOverflow");
            ASSERT_EQ(stats.Data()["Statistics"].size(), 1u);
            EXPECT_EQ(stats.Data()["Statistics"][0]["Value"], *c.prior);
        }
    }
}

// An update call is all or nothing: when one statistic in it is refused, the others in the same
// call are not stored either.
TEST_P(LeaderboardTest, OverflowInOneStatisticWritesNoneOfTheCall) {
    TitleSettings settings;
    settings.aggregations["sum"] = Aggregation::Sum;
    H().Configure(settings);
    Player p = H().Login("d");
    ASSERT_EQ(H().Call("UpdatePlayerStatistics",
                       {{"Statistics", {{{"StatisticName", "sum"}, {"Value", INT32_MAX}}}}}, p.ticket)
                  .status,
              200);
    // The valid statistic stands first in the list. A backend that wrote entries as it went would
    // have stored champions before it met the overflow of INT32_MAX + 1 in sum.
    Reply r = H().Call(
        "UpdatePlayerStatistics",
        {{"Statistics",
          {{{"StatisticName", "champions"}, {"Value", 5}}, {{"StatisticName", "sum"}, {"Value", 1}}}}},
        p.ticket);
    EXPECT_EQ(r.Error(), "StatisticValueAggregationOverflow");
    // An empty body names no statistics and so returns all of the player's. The single row is sum
    // from the first call; a second one would be the champions value that must not have been
    // written.
    Reply stats = H().Call("GetPlayerStatistics", json::object(), p.ticket);
    EXPECT_EQ(stats.Data()["Statistics"].size(), 1u) << stats.body.dump();
}

// The caller is the player at position 5, outside the three rows asked for, so the result also
// shows that the top list does not depend on who asks.
TEST_P(LeaderboardTest, TopListIsHighestFirstWithPositions) {
    std::vector<Player> players = Board(12);
    Reply top = H().Call("GetLeaderboard",
                         {{"StatisticName", "champions"}, {"StartPosition", 0}, {"MaxResultsCount", 3}},
                         players[5].ticket);
    ASSERT_EQ(top.status, 200) << top.body.dump();
    const json& rows = top.Data()["Leaderboard"];
    // The loop below indexes rows 0 to 2 of a const json, where an index past the end is undefined
    // behaviour. A short list therefore has to stop the test here.
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]["PlayFabId"], players[i].id);
        EXPECT_EQ(rows[i]["Position"], i);
        EXPECT_EQ(rows[i]["StatValue"], 1000 - 10 * i);
    }
    EXPECT_EQ(top.Data()["Version"], 0);
}

// One page of the top list of a 12-player board, whose positions run from 0 to 11. An absent count
// leaves MaxResultsCount out of the request, which brings in the default.
struct RangeCase {
    const char* what;
    int start;
    std::optional<int> count;
    std::vector<int> positions;
};

// A page that runs off the board is cut short and is no error: start 10 with count 5 gives 10 and
// 11, and start 12 gives an empty list with status 200.
TEST_P(LeaderboardTest, TopListRanges) {
    std::vector<Player> players = Board(12);
    const RangeCase cases[] = {
        {"default count is 10", 0, std::nullopt, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"middle", 4, 3, {4, 5, 6}},
        {"runs off the end", 10, 5, {10, 11}},
        {"starts past the end", 12, 5, {}},
        {"zero rows", 0, 0, {}},
        {"the largest count", 0, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        json body = {{"StatisticName", "champions"}, {"StartPosition", c.start}};
        // This tests whether a count is present, not whether it is nonzero, so the zero rows case
        // really sends 0 and does not fall back to the default of 10.
        if (c.count) body["MaxResultsCount"] = *c.count;
        Reply r = H().Call("GetLeaderboard", body, players[0].ticket);
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(Positions(r), c.positions);
    }
}

// The player has a value on the board, so the refusals come from the request and not from missing
// data. 101 rows is the first count past the limit, as TopListRanges gets an answer for 100.
// Version 1 is refused because a new board is at version 0.
TEST_P(LeaderboardTest, QueryRefusals) {
    Player p = H().WithScore("d", 5);
    struct Case {
        const char* what;
        json body;
        const char* error;
    } cases[] = {
        {"more than 100 rows",
         {{"StatisticName", "champions"}, {"StartPosition", 0}, {"MaxResultsCount", 101}},
         "InvalidParams"},
        {"negative start", {{"StatisticName", "champions"}, {"StartPosition", -1}}, "InvalidParams"},
        {"no start", {{"StatisticName", "champions"}}, "InvalidParams"},
        {"no name", {{"StartPosition", 0}}, "InvalidParams"},
        {"an old version",
         {{"StatisticName", "champions"}, {"StartPosition", 0}, {"Version", 1}},
         "LeaderboardVersionNotAvailable"},
        {"a profile property the title hides",
         {{"StatisticName", "champions"},
          {"StartPosition", 0},
          {"ProfileConstraints", {{"ShowLocations", true}}}},
         "RequestViewConstraintParamsNotAllowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(H().Call("GetLeaderboard", c.body, p.ticket).Error(), c.error);
    }
    // An ignored version is no error.
    EXPECT_EQ(H().Call("GetLeaderboard",
                       {{"StatisticName", "champions"},
                        {"StartPosition", 0},
                        {"Version", 4},
                        {"UseSpecificVersion", false}},
                       p.ticket)
                  .status,
              200);
    // The around-player query keeps the same limit of 100 rows as the top list.
    EXPECT_EQ(H().Call("GetLeaderboardAroundPlayer",
                       {{"StatisticName", "champions"}, {"MaxResultsCount", 101}}, p.ticket)
                  .Error(),
              "InvalidParams");
}

// One around-player request and the positions it must return. With player at -1 the caller is
// logged in without a score and is expected at position boardSize, just behind the last real row.
struct WindowCase {
    const char* what;
    int boardSize;
    int player;  // index of the centred player; -1: a player without a value
    int count;
    std::vector<int> positions;
};

// The window starts count/2 rows above the player, rounded down, but never above 0. Position 10
// with count 5 starts at 10 - 2 = 8 and ends at 12; position 0 would start at -2, so it starts at
// 0 and still gets five rows. At the bottom it does not slide up: position 19 starts at 17 and
// ends with three rows.
TEST_P(LeaderboardTest, AroundPlayerWindows) {
    const WindowCase cases[] = {
        {"middle: count/2 rows above", 20, 10, 5, {8, 9, 10, 11, 12}},
        {"middle, even count", 20, 10, 4, {8, 9, 10, 11}},
        {"top: slides down, count stays full", 20, 0, 5, {0, 1, 2, 3, 4}},
        {"one below the top", 20, 1, 5, {0, 1, 2, 3, 4}},
        {"bottom: fewer rows", 20, 19, 5, {17, 18, 19}},
        {"short board", 3, 1, 10, {0, 1, 2}},
        {"only the player", 20, 7, 1, {7}},
        {"the game's request: ten around", 30, 15, 10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"player without a value comes after the last row", 6, -1, 5, {4, 5, 6}},
        {"player without a value on an empty board", 0, -1, 5, {0}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the fixture's harness, because H() and with it Board would otherwise add to the
        // players of the case before. It must come before Board, whose tickets belong to the
        // harness that issued them.
        harness_ = std::make_unique<ApiHarness>(GetParam());
        std::vector<Player> players = Board(c.boardSize);
        // The player without a value exists only as an account. With a board of 6 and count 5 the
        // window starts at 6 - 2 = 4, giving rows 4 and 5 and then the caller at 6.
        Player self = c.player >= 0 ? players[c.player] : H().Login("no-value");
        Reply r = Around(self, c.count);
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(Positions(r), c.positions);
        // The checks in the loop run only on the player's own row, so without this flag a window
        // that left the player out would pass.
        bool found = false;
        for (const json& row : r.Data()["Leaderboard"]) {
            if (row["PlayFabId"] != self.id) continue;
            found = true;
            // A player without a value is still given a row, with the position after the last one
            // and a StatValue of 0.
            EXPECT_EQ(row["Position"], c.player >= 0 ? c.player : c.boardSize);
            EXPECT_EQ(row["StatValue"], c.player >= 0 ? 1000 - 10 * c.player : 0);
        }
        EXPECT_TRUE(found);
    }
}

// The caller at position 0 is outside the expected window, so rows 5 to 7 can only come from
// centring on the target at position 6: 6 - 3/2 = 5.
TEST_P(LeaderboardTest, AroundAnotherPlayer) {
    std::vector<Player> players = Board(9);
    Reply r = Around(players[0], 3, players[6].id);
    EXPECT_EQ(Positions(r), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(r.Data()["Leaderboard"][1]["PlayFabId"], players[6].id);
    EXPECT_EQ(Around(players[0], 3, "0000000000000000").Error(), "AccountNotFound");
}

// The order of these four calls is the test data: a, c and d reach 500 in that order. b comes
// after a in time but has 700, which shows that time decides only between equal values.
TEST_P(LeaderboardTest, TiesGoToWhoReachedTheValueFirst) {
    Player a = H().WithScore("a", 500);
    Player b = H().WithScore("b", 700);
    Player c = H().WithScore("c", 500);
    Player d = H().WithScore("d", 500);
    // No MaxResultsCount is sent; the default of 10 covers the four players.
    auto order = [&] {
        std::vector<std::string> ids;
        Reply r =
            H().Call("GetLeaderboard", {{"StatisticName", "champions"}, {"StartPosition", 0}}, a.ticket);
        for (const json& row : r.Data()["Leaderboard"]) ids.push_back(row["PlayFabId"]);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{b.id, a.id, c.id, d.id}));

    // Sending the same value again keeps the earlier place.
    H().Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "champions"}, {"Value", 500}}}}},
             a.ticket);
    EXPECT_EQ(order(), (std::vector<std::string>{b.id, a.id, c.id, d.id}));

    // Leaving the value and coming back counts as reaching it again: behind the others.
    H().Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "champions"}, {"Value", 499}}}}},
             a.ticket);
    // The two updates have to be separate calls. The place among equals is lost on leaving 500,
    // and the return to it counts as the latest arrival, behind d.
    H().Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "champions"}, {"Value", 500}}}}},
             a.ticket);
    EXPECT_EQ(order(), (std::vector<std::string>{b.id, c.id, d.id, a.id}));

    // Positions stay distinct and consecutive, and the around window agrees with the top list.
    Reply around = Around(d, 3);
    // The order is now b, c, d, a, so d is at position 2 and a window of 3 starts at 2 - 1 = 1.
    // Three players share the value 500, yet each has a position of its own.
    EXPECT_EQ(Positions(around), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(around.Data()["Leaderboard"][1]["PlayFabId"], d.id);
}

// The players are added out of order so that insertion order cannot pass for sorting. The two ends
// of the 32-bit range catch a sort key made by negating the value, as -INT32_MIN does not fit in
// 32 bits.
TEST_P(LeaderboardTest, ExtremeValuesSortCorrectly) {
    Player low = H().WithScore("low", INT32_MIN);
    Player zero = H().WithScore("zero", 0);
    Player high = H().WithScore("high", INT32_MAX);
    Player minus = H().WithScore("minus", -1);
    Reply r = H().Call("GetLeaderboard", {{"StatisticName", "champions"}, {"StartPosition", 0}}, low.ticket);
    std::vector<std::string> ids;
    for (const json& row : r.Data()["Leaderboard"]) ids.push_back(row["PlayFabId"]);
    EXPECT_EQ(ids, (std::vector<std::string>{high.id, zero.id, minus.id, low.id}));
    EXPECT_EQ(r.Data()["Leaderboard"][3]["StatValue"], INT32_MIN);
    EXPECT_EQ(Positions(Around(minus, 1)), std::vector<int>{2});
}

// A row carries the display name without being asked, but a Profile only when the request has
// ProfileConstraints.
TEST_P(LeaderboardTest, RowsCarryDisplayNamesAndRequestedProfiles) {
    Player a = H().WithScore("a", 10);
    ASSERT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Orbiter"}}, a.ticket).status, 200);
    ASSERT_EQ(H().Call("UpdateAvatarUrl", {{"ImageUrl", "https://example.com/a.png"}}, a.ticket).status, 200);
    Reply plain =
        H().Call("GetLeaderboard", {{"StatisticName", "champions"}, {"StartPosition", 0}}, a.ticket);
    EXPECT_EQ(plain.Data()["Leaderboard"][0]["DisplayName"], "Orbiter");
    EXPECT_FALSE(plain.Data()["Leaderboard"][0].contains("Profile"));
    Reply withProfile =
        H().Call("GetLeaderboardAroundPlayer",
                 {{"StatisticName", "champions"},
                  {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowAvatarUrl", true}}}},
                 a.ticket);
    // The profile holds the two requested properties and also PlayerId, which no constraint asked
    // for.
    const json& profile = withProfile.Data()["Leaderboard"][0]["Profile"];
    EXPECT_EQ(profile["DisplayName"], "Orbiter");
    EXPECT_EQ(profile["AvatarUrl"], "https://example.com/a.png");
    EXPECT_EQ(profile["PlayerId"], a.id);
}

TEST_P(LeaderboardTest, PlayerStatisticsSelection) {
    Player p = H().Login("d");
    Reply update = H().Call(
        "UpdatePlayerStatistics",
        {{"Statistics",
          {{{"StatisticName", "champions"}, {"Value", 3}}, {{"StatisticName", "level"}, {"Value", 9}}}}},
        p.ticket);
    ASSERT_EQ(update.status, 200) << update.body.dump();
    // Returns the statistic names in reply order, so the comparisons below check order as well as
    // selection.
    auto names = [&](const json& body) {
        std::vector<std::string> out;
        Reply r = H().Call("GetPlayerStatistics", body, p.ticket);
        for (const json& s : r.Data()["Statistics"]) out.push_back(s["StatisticName"]);
        return out;
    };
    EXPECT_EQ(names(json::object()), (std::vector<std::string>{"champions", "level"}));
    // A name the player has no value for is left out of the reply and is no error.
    EXPECT_EQ(names({{"StatisticNames", {"level", "missing"}}}), std::vector<std::string>{"level"});
    EXPECT_EQ(names({{"StatisticNameVersions", {{{"StatisticName", "champions"}, {"Version", 0}}}}}),
              std::vector<std::string>{"champions"});
    // A version that does not match gives an empty list here, whereas GetLeaderboard answers a
    // wrong version with an error.
    EXPECT_EQ(names({{"StatisticNameVersions", {{{"StatisticName", "champions"}, {"Version", 2}}}}}),
              std::vector<std::string>{});
    // An empty update is allowed and changes nothing.
    EXPECT_EQ(H().Call("UpdatePlayerStatistics", {{"Statistics", json::array()}}, p.ticket).status, 200);
}

// The limit counts the entries in one call and includes its own number: four are refused under a
// limit of 3, and the same list less its first entry is accepted.
TEST_P(LeaderboardTest, StatisticCountLimit) {
    TitleSettings settings;
    settings.maxStatisticsPerCall = 3;
    H().Configure(settings);
    Player p = H().Login("d");
    json stats = json::array();
    for (int i = 0; i < 4; ++i) stats.push_back({{"StatisticName", "s" + std::to_string(i)}, {"Value", i}});
    EXPECT_EQ(H().Call("UpdatePlayerStatistics", {{"Statistics", stats}}, p.ticket).Error(),
              "StatisticCountLimitExceeded");
    stats.erase(stats.begin());
    EXPECT_EQ(H().Call("UpdatePlayerStatistics", {{"Statistics", stats}}, p.ticket).status, 200);
}

// The setting closes the update call to a client with a valid ticket; the login before it still
// works.
TEST_P(LeaderboardTest, ClientUpdatesCanBeSwitchedOff) {
    TitleSettings settings;
    settings.clientStatisticsUpdate = false;
    H().Configure(settings);
    Player p = H().Login("d");
    EXPECT_EQ(H().Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "a"}, {"Value", 1}}}}},
                       p.ticket)
                  .Error(),
              "APINotEnabledForGameClientAccess");
}

// The limit counts calls per account in fixed windows of 10 s that start at multiples of 10,000 ms
// on the harness clock, not from the first call.
TEST_P(LeaderboardTest, StatisticUpdatesAreRateLimitedPerAccount) {
    TitleSettings settings;
    settings.statisticUpdatesPerWindow = 3;
    settings.statisticWindowSeconds = 10;
    H().Configure(settings);
    Player p = H().Login("p");
    Player q = H().Login("q");
    auto send = [&](const Player& who, int value) {
        return H().Call("UpdatePlayerStatistics",
                        {{"Statistics", {{{"StatisticName", "champions"}, {"Value", value}}}}}, who.ticket);
    };
    // Goes to the next window boundary and 2,500 ms beyond it. If the clock stands 3,000 ms into a
    // window, it advances 7,000 + 2,500 ms. The fixed offset is what makes the retry time below
    // predictable.
    H().Advance(10000 - H().Now() % 10000 + 2500);  // 2.5 s into a window
    for (int i = 0; i < 3; ++i) EXPECT_EQ(send(p, i).status, 200);
    Reply limited = send(p, 99);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.Error(), "APIClientRequestRateLimitExceeded");
    EXPECT_EQ(limited.body["errorCode"], 1199);
    EXPECT_EQ(limited.body["status"], "TooManyRequests");
    // 7.5 s of the window are left, rounded up to whole seconds, so a client that waits as told
    // does not come back too early. The body and the reply's own field must agree.
    EXPECT_EQ(limited.body["retryAfterSeconds"], 8);
    EXPECT_EQ(limited.retryAfter, 8);
    // The refused value was not stored, and another account is not affected.
    EXPECT_EQ(H().Call("GetPlayerStatistics", json::object(), p.ticket).Data()["Statistics"][0]["Value"], 2);
    EXPECT_EQ(send(q, 5).status, 200);
    // The next window accepts again.
    H().Advance(7500);
    // 2,500 + 7,500 ms lands exactly on the boundary, which already belongs to the new window.
    EXPECT_EQ(send(p, 100).status, 200);
}

// GetParam() returns the backend kind, which the tests that build their own harness must pass on,
// or they would not run against the backend under test.
INSTANTIATE_TEST_SUITE_P(Backends, LeaderboardTest, ::testing::ValuesIn(BackendKinds()));

}  // namespace
}  // namespace backend::test
