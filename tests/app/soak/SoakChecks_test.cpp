// The long soak's judges: the board audit on a real board, broken one rule at a time, and the
// gauges' watch over a run's minutes.

#include <gtest/gtest.h>

#include <functional>

#include "app/soak/BoardAudit.h"
#include "app/soak/SoakWatch.h"
#include "engine/scene/SceneObject.h"
#include "game/board/BlockInfo.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class BoardAuditTest : public GamePlayTest {
protected:
    // A 2 on cells (0, 0) and (1, 0), a 1 on (2, 0); both earn.
    void Build() {
        // The old session goes first, so Build can be called again for a fresh board after a case
        // has broken the last one.
        session.reset();
        Boot(
            "pref float coin 1000\n"
            "call buy-block\ncall buy-block\ncall buy-block\nwait 5\n"
            "drag slot 0 slot 1\ndrag slot 1 cell 0 0\ndrag slot 2 cell 2 0\nwait 5\n");
    }
    // Index 0 is the merged 2 and index 1 the single 1, in the order Build placed them.
    game::BlockInfo& Block(int i) { return *Model().BoardBlocks()[static_cast<size_t>(i)]; }
};

TEST_F(BoardAuditTest, ASettledBoardPassesAndEachBrokenRuleIsNamed) {
    Build();
    ASSERT_EQ(Model().BoardBlocks().size(), 2u);
    ASSERT_EQ(Model().EarningBlocks().size(), 2u);
    EXPECT_EQ(AuditBoard(), "");

    struct Case {
        const char* what;
        std::function<void()> breakIt;
        const char* named;
    };
    // The lambdas look the blocks up when they run, not when the table is made, since every Build
    // replaces the board they act on.
    const Case cases[] = {
        {"cells freed under a block",
         [&] {
             // One of the three covered cells is freed while its block stays, hence 3 against 2.
             Model().BlockRemoveMap({{2, 0}}, false);
         },
         "the blocks cover 3 cells, the board counts 2"},
        {"the saved board lags", [&] { User().MapBlocksChange(std::vector<game::BlockInfo*>{&Block(0)}); },
         "the saved board has 1 blocks, the board 2"},
        {"a saved slot differs",
         [&] {
             // Build leaves all three slots empty, so a saved 4 in slot 0 contradicts the -1
             // there.
             User().NotMapBlocksChange({4, -1, -1});
         },
         "saved slot 0 holds 4, the slot -1"},
        {"an earning block in the dark container",
         [&] { Block(1).Owner()->SetParent(Model().BlocksObject(), true); },
         "block 1 at 2,0 is not in the container of its earning state"},
        {"a block placed twice",
         [&] {
             Model().BlockOnMap(*game::GameZone::FindBlockData(1), {2, 0}, false);
         },
         "cell 2,0 is covered 2 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        ASSERT_EQ(AuditBoard(), "");
        c.breakIt();
        // The text is searched, not compared whole, because one break may upset more than one
        // rule.
        EXPECT_NE(AuditBoard().find(c.named), std::string::npos) << AuditBoard();
    }
}

SoakGauges Gauges(long long residentKb, int descriptors, size_t coins) {
    SoakGauges g;
    g.residentKb = residentKb;
    g.openDescriptors = descriptors;
    g.pools[0] = coins;
    return g;
}

TEST(SoakWatchTest, TheWarmUpSetsThePeaksThatLaterMinutesMayNotPass) {
    SoakWatch watch(2);
    // Anything goes in the warm-up.
    EXPECT_TRUE(watch.Add(1, Gauges(20000, 30, 10)).empty());
    EXPECT_TRUE(watch.Add(2, Gauges(30000, 31, 40)).empty());
    // At the peaks, memory within its allowance, a pool's busiest moment topped: fine.
    EXPECT_TRUE(watch.Add(3, Gauges(34096, 31, 88)).empty());
    // Each gauge is one past what minute 3 was allowed: 30000 + 4096 = 34096 kB, 31 descriptors
    // and 88 coins.
    std::vector<std::string> broken = watch.Add(4, Gauges(34097, 32, 89));
    ASSERT_EQ(broken.size(), 3u);
    EXPECT_EQ(broken[0], "resident memory 34097 kB, the warm-up peak was 30000 kB");
    EXPECT_EQ(broken[1], "32 open descriptors, the warm-up peak was 31");
    EXPECT_EQ(broken[2], "the coins pool holds 89, more than twice its warm-up peak of 40");
    // Later minutes do not raise the warm-up peak; otherwise a slow leak would lift its own limit.
    EXPECT_EQ(watch.WarmUpPeak().residentKb, 30000);
    EXPECT_EQ(watch.LaterPeak().residentKb, 34097);
    EXPECT_EQ(watch.First().residentKb, 20000);
}

TEST(SoakWatchTest, TheMemorySlopeIsFittedOverTheMinutesAfterTheWarmUp) {
    SoakWatch watch(1);
    watch.Add(1, Gauges(90000, 30, 0));  // the warm-up is left out of the fit
    // With no minute after the warm-up there is nothing to fit, and the slope is 0.
    EXPECT_EQ(watch.MemorySlopeKbPerHour(), 0);
    for (int minute = 2; minute <= 10; ++minute) watch.Add(minute, Gauges(20000 + 10 * minute, 30, 0));
    // Memory grows by 10 kB a minute, which makes 600 kB an hour. Had the 90000 of minute 1 been
    // fitted too, the slope would have come out negative.
    EXPECT_NEAR(watch.MemorySlopeKbPerHour(), 600.0, 1e-6);
}

}  // namespace
}  // namespace quorbital
