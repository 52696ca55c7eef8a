// The statistics' own figures: counts written the moment they change, play time gathered in memory
// and written every ten seconds and at a flush, figures the game cannot use read as 0.
#include "game/core/PlayerStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/store/MemoryPreferenceStore.h"

namespace game {
namespace {

TEST(PlayerStatisticsTest, CountsAreWrittenAtOnce) {
    engine::MemoryPreferenceStore store;
    PlayerStatistics stats(store);
    // A key that was never stored reads as 0, so the first BlockMerged() counts from there.
    EXPECT_EQ(stats.BlocksMerged(), 0);
    EXPECT_FALSE(store.HasKey("statblocksmerged"));  // reading writes nothing
    stats.BlockMerged();
    stats.BlockMerged();
    stats.VideoWatched();
    // Both amounts and their sum of 1750.5 have exact binary forms, so the test can compare
    // doubles with EXPECT_EQ and needs no tolerance.
    stats.OfflineCollected(1500);
    stats.OfflineCollected(250.5);
    EXPECT_EQ(store.GetInt("statblocksmerged"), 2);
    EXPECT_EQ(store.GetInt("statvideoswatched"), 1);
    EXPECT_EQ(store.GetDouble("statofflineearned"), 1750.5);

    // A later run reads them back and goes on from there.
    PlayerStatistics again(store);
    again.BlockMerged();
    EXPECT_EQ(again.BlocksMerged(), 3);
    EXPECT_EQ(again.OfflineEarned(), 1750.5);
}

TEST(PlayerStatisticsTest, PlayTimeIsWrittenEveryTenSecondsAndAtAFlush) {
    engine::MemoryPreferenceStore store;
    store.SetDouble("stattimeplayed", 100.0);
    PlayerStatistics stats(store);
    for (int i = 0; i < 540; ++i) stats.AddPlayTime(1.0 / 60.0);  // 9 s
    // TimePlayed() has to add the seconds still held in memory to the stored ones, here 100 + 9,
    // although the store keeps 100. The tolerance is needed because 1/60 has no exact binary form
    // and 540 additions gather rounding error.
    EXPECT_NEAR(stats.TimePlayed(), 109.0, 1e-9);
    EXPECT_EQ(store.GetDouble("stattimeplayed"), 100.0);
    for (int i = 0; i < 60; ++i) stats.AddPlayTime(1.0 / 60.0);  // the tenth second
    // The write must have happened by the 600th frame, even though the rounded steps may not add
    // up to exactly 10.
    EXPECT_NEAR(store.GetDouble("stattimeplayed"), 110.0, 1e-9);
    // Gathering starts again after a write, so 2.5 s stay in memory until Flush() and the store
    // goes from 110 to 112.5.
    stats.AddPlayTime(2.5);
    EXPECT_NEAR(store.GetDouble("stattimeplayed"), 110.0, 1e-9);
    stats.Flush();
    EXPECT_NEAR(store.GetDouble("stattimeplayed"), 112.5, 1e-9);
}

TEST(PlayerStatisticsTest, NothingCountsForFramesOrAmountsThatAreNoTime) {
    engine::MemoryPreferenceStore store;
    PlayerStatistics stats(store);
    // NaN compares false with every number, so a plain check for values at or below 0 would not
    // catch it. One NaN or infinity added to a running total would spoil it for good.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        stats.AddPlayTime(bad);
        stats.OfflineCollected(bad);
    }
    // A flush with nothing gathered must not create the key either, as the HasKey checks below
    // require.
    stats.Flush();
    EXPECT_EQ(stats.TimePlayed(), 0.0);
    EXPECT_EQ(stats.OfflineEarned(), 0.0);
    EXPECT_FALSE(store.HasKey("stattimeplayed"));
    EXPECT_FALSE(store.HasKey("statofflineearned"));
}

TEST(PlayerStatisticsTest, StoredFiguresTheGameCannotUseReadAsZero) {
    // The setter is a plain function pointer, so the lambdas in the table may capture nothing.
    struct Case {
        const char* what;
        void (*set)(engine::PreferenceStore&);
    };
    const Case cases[] = {
        {"negative",
         [](engine::PreferenceStore& s) {
             s.SetDouble("stattimeplayed", -3);
             s.SetInt("statblocksmerged", -2);
             s.SetDouble("statofflineearned", -1);
         }},
        {"texts",
         [](engine::PreferenceStore& s) {
             s.SetString("stattimeplayed", "12");
             s.SetString("statblocksmerged", "4");
             s.SetString("statofflineearned", "x");
         }},
        {"not finite",
         [](engine::PreferenceStore& s) {
             s.SetDouble("stattimeplayed", std::nan(""));
             // The merge count is a whole number, so a stored 3.5 has to read as 0 and not be cut
             // to 3.
             s.SetDouble("statblocksmerged", 3.5);
             s.SetDouble("statofflineearned", std::numeric_limits<double>::infinity());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::MemoryPreferenceStore store;
        c.set(store);
        PlayerStatistics stats(store);
        EXPECT_EQ(stats.TimePlayed(), 0.0);
        EXPECT_EQ(stats.BlocksMerged(), 0);
        EXPECT_EQ(stats.OfflineEarned(), 0.0);
        // Counting goes on from the 0 that was read and not from the stored figure: with -2 in the
        // store the result is 1, not -1.
        stats.BlockMerged();
        EXPECT_EQ(store.GetInt("statblocksmerged"), 1);
    }
}

}  // namespace
}  // namespace game
