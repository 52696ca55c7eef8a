// Seeded rivals: made once per title, recognisable, growing, and removable.
#include "backend/Rivals.h"

#include "BackendTestSupport.h"

namespace backend::test {
namespace {

class RivalsTest : public BackendTest {};

TEST_P(RivalsTest, SeededOnceWithSpreadValuesAndNames) {
    Store& store = H().GetStore();
    std::vector<std::string> names = LoadRivalNames(DefaultRivalNamesPath());
    ASSERT_GE(names.size(), 200u);
    for (const std::string& name : names) {
        EXPECT_GE(name.size(), 3u);
        EXPECT_LE(name.size(), 25u);
    }
    EXPECT_EQ(SeedRivals(store, 300, names, H().Now()), 300);
    EXPECT_EQ(SeedRivals(store, 300, names, H().Now()), 0);  // a title is seeded once
    EXPECT_EQ(store.BoardSize(kRivalBoard), 300);
    EXPECT_EQ(store.SimulatedIds().size(), 300u);

    std::vector<BoardEntry> all = store.Range(kRivalBoard, 0, 300);
    ASSERT_EQ(all.size(), 300u);
    EXPECT_LT(all.back().value, 100000);     // some start at a few thousand…
    EXPECT_GT(all.front().value, 10000000);  // …some at tens of millions and more
    for (const BoardEntry& e : all) {
        EXPECT_GE(e.value, 3000);
        EXPECT_LE(e.value, 300000000);
        EXPECT_FALSE(e.displayName.empty());
        EXPECT_LE(e.displayName.size(), 25u);
        EXPECT_TRUE(store.FindAccount(AccountKey::Id, e.playerId)->simulated);
    }
}

TEST_P(RivalsTest, TotalsGrowOverTimeAndStopAtTheLargestValue) {
    Store& store = H().GetStore();
    SeedRivals(store, 20, {"Alpha", "Beta"}, H().Now());
    std::vector<BoardEntry> before = store.Range(kRivalBoard, 0, 20);
    int64_t seededAt = H().Now();
    GrowRivals(store, seededAt + 10 * 3600 * 1000LL);
    for (const BoardEntry& e : before) {
        RivalCurve curve = RivalCurveOf(e.playerId);
        int32_t expected = RivalValueAt(curve, seededAt, seededAt + 10 * 3600 * 1000LL);
        EXPECT_GT(expected, e.value);
        // Between 0.1 % and 1 % of the start an hour (plus a little): ten hours adds 1 % to 10 %.
        EXPECT_GE(expected - e.value, e.value / 100);
        EXPECT_LE(expected - e.value, e.value / 10 + 1000);
        std::vector<StatisticValue> stats = store.GetStatistics(e.playerId);
        ASSERT_EQ(stats.size(), 1u);
        EXPECT_EQ(stats[0].value, expected);
    }
    RivalCurve big{2000000000, 100000000};
    EXPECT_EQ(RivalValueAt(big, 0, 1000LL * 3600 * 1000), INT32_MAX);
    EXPECT_EQ(RivalValueAt(big, 1000, 0), 2000000000);  // a clock before the seed time adds nothing
}

TEST_P(RivalsTest, RemovalLeavesRealPlayers) {
    Store& store = H().GetStore();
    SeedRivals(store, 10, {"Gamma Ray"}, H().Now());
    Player real = H().WithScore("real", 12345);
    // A rival's name does not block a real player.
    EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Gamma Ray"}}, real.ticket).status,
              200);
    EXPECT_EQ(store.FindAccount(AccountKey::DisplayName, "Gamma Ray")->id, real.id);
    EXPECT_EQ(store.RemoveSimulated(), 10);
    EXPECT_EQ(store.BoardSize(kRivalBoard), 1);
    EXPECT_EQ(store.PositionOf(kRivalBoard, real.id), 0);
    EXPECT_TRUE(store.SimulatedIds().empty());
    EXPECT_EQ(H().Call("GetLeaderboard", {{"StatisticName", "champions"}, {"StartPosition", 0}}, real.ticket)
                  .Data()["Leaderboard"]
                  .size(),
              1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, RivalsTest, ::testing::ValuesIn(BackendKinds()));

}  // namespace
}  // namespace backend::test
