/*
 * Checks the rules of the game's economy and board: prices and upgrade values by purchase count,
 * the input gate, materials, reward videos, block shapes and locks. The static GameZone functions
 * work on the counts of the current run, so tests first start a runtime, either a plain one or one
 * whose store is filled with a given count. The power cache and the gate start afresh with each
 * run, which is tested by ending one runtime and starting another. The block, lock and row tables
 * are read without a runtime.
 */
#include "game/core/GameZone.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

#include "engine/core/Runtime.h"
#include "game/core/UserInfo.h"

namespace game {
namespace {

// A runtime whose player has made n of every purchase.
struct PlayerWithCounts {
    // The counts go straight into the store instead of being bought one at a time, which lets a
    // test begin at INT_MAX.
    explicit PlayerWithCounts(int n) {
        engine::PreferenceStore& store = runtime.Store();
        store.SetInt("cmncoinbuyblockcount", n);
        store.SetInt("blockmoneymoreaddcount", n);
        store.SetInt("autoclickspeedbuycount", n);
        store.SetInt("offlineearningbuycount", n);
    }
    engine::Runtime runtime;
};

// Every row of the economy's worked values; the prices and the pulse depend on 32-bit float
// arithmetic (one speed upgrade gives 64 frames, not 65; seven give 39, not 40).
TEST(GameZoneTest, WorkedValues) {
    struct Row {
        int n;
        int blockPrice;
        int upgradePrice;
        float incomeValue;
        int pulseFrames;
        float speedFactorNext;
        int offlinePerHour;
    };
    // The upgrade price follows 100 * 1.17^n, rounded to tens and, for the large ones, to
    // hundreds: n=4 gives 187.4, so 190; n=15 gives 1053.9, so 1100. From n=2 the block price
    // follows 100 * 1.06^(n-2): n=10 gives 159.4, so 160. Offline earnings grow by 200 an upgrade
    // up to the fifth and by 1000 after it.
    const Row rows[] = {
        {0, 0, 100, 0.0f, 75, 1.2f, 0},         {1, 5, 120, 0.1f, 64, 1.4f, 200},
        {2, 100, 140, 0.2f, 57, 1.6f, 400},     {3, 110, 160, 0.3f, 52, 1.8f, 600},
        {4, 110, 190, 0.4f, 48, 2.0f, 800},     {5, 120, 220, 0.5f, 45, 2.2f, 1000},
        {6, 130, 260, 0.6f, 42, 2.4f, 2000},    {7, 130, 300, 0.7f, 39, 2.6f, 3000},
        {10, 160, 480, 1.0f, 35, 3.2f, 6000},   {15, 210, 1100, 1.5f, 30, 4.2f, 11000},
        {20, 290, 2300, 2.0f, 27, 5.2f, 16000}, {50, 1600, 256600, 5.0f, 20, 11.2f, 46000},
    };
    for (const Row& r : rows) {
        PlayerWithCounts player(r.n);
        EXPECT_EQ(GameZone::GetCmnMoneyBuyBlockCost(), r.blockPrice) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetBlockIncomeCost(), r.upgradePrice) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetAutoClickCost(), r.upgradePrice) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetOfflineEarningCost(), r.upgradePrice) << "n=" << r.n;
        // EXPECT_EQ compares the floats exactly, so a change in the order of the arithmetic can
        // fail here even when the value looks the same.
        EXPECT_EQ(GameZone::GetBlockIncomeValue(), r.incomeValue) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetAutoClickValue(), r.pulseFrames) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetAutoClickNextValue(), r.speedFactorNext) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetOfflineEarningValue(), r.offlinePerHour) << "n=" << r.n;
    }
}

TEST(GameZoneTest, NextValuesAreOneUpgradeAhead) {
    struct Row {
        int n;
        float incomeNext;
        int offlineNext;
    };
    // Counts 4 and 5 lie on either side of the step where offline earnings change from 200 to 1000
    // an upgrade; 49 must meet the row for 50 above.
    const Row rows[] = {{0, 0.1f, 200}, {4, 0.5f, 1000}, {5, 0.6f, 2000}, {6, 0.7f, 3000}, {49, 5.0f, 46000}};
    for (const Row& r : rows) {
        PlayerWithCounts player(r.n);
        EXPECT_EQ(GameZone::GetBlockIncomeNextValue(), r.incomeNext) << "n=" << r.n;
        EXPECT_EQ(GameZone::GetOfflineEarningNextValue(), r.offlineNext) << "n=" << r.n;
    }
}

// Below 200 upgrades, float arithmetic differs from exact arithmetic (300 / (n + 5) whole) only
// at one and seven upgrades; and the pulse never goes below 15 frames.
TEST(GameZoneTest, PulseFramesInFloats) {
    for (int n = 0; n < 200; ++n) {
        PlayerWithCounts player(n);
        // Whole-number division, as with n=2: 300 / 7 is 42, and 15 more makes 57.
        const int exact = 300 / (n + 5) + 15;
        const int expected = (n == 1 || n == 7) ? exact - 1 : exact;
        EXPECT_EQ(GameZone::GetAutoClickValue(), expected) << "n=" << n;
    }
    // The expected 15 is written out because n + 5 would overflow for INT_MAX. Beyond n=295 the
    // quotient is below one and only the base is left.
    for (int n : {1000, INT_MAX}) {
        PlayerWithCounts player(n);  // one runtime at a time
        EXPECT_EQ(GameZone::GetAutoClickValue(), 15) << "n=" << n;
    }
}

TEST(GameZoneTest, PricesSaturateAndHugeCountsStayFinite) {
    engine::Runtime runtime;
    EXPECT_EQ(GameZone::Calculate117Pow(2000000000, 1), 2147483647);   // 2.34e9 unrounded
    EXPECT_EQ(GameZone::Calculate106Pow(1000000000, 19), 2147483647);  // about 3.0e9
    // About 4.3e15: the power is still finite here, but the price is far beyond an int.
    EXPECT_EQ(GameZone::Calculate117Pow(100, 200), 2147483647);
    EXPECT_EQ(GameZone::Calculate106Pow(100, 100000), 2147483647);  // the power itself is infinite
    EXPECT_EQ(GameZone::CalculateValue(1.0f, 0.2f, 5), 2.0f);
    EXPECT_EQ(GameZone::CalculateValue(0.0f, 0.1f, 3), 0.3f);
}

TEST(GameZoneTest, OfflineEarningsOfAHugeCountSaturate) {
    PlayerWithCounts player(INT_MAX);
    EXPECT_EQ(GameZone::GetOfflineEarningValue(), INT_MAX);
    // The next value looks one count ahead, and INT_MAX + 1 has no int, so the step must not wrap
    // to a negative count.
    EXPECT_EQ(GameZone::GetOfflineEarningNextValue(), INT_MAX);
}

TEST(GameZoneTest, PowerCacheFillsPerExponentAndPerRun) {
    {
        PlayerWithCounts player(3);
        EXPECT_TRUE(GameZone::Pow117Value().empty());
        GameZone::GetBlockIncomeCost();
        GameZone::GetAutoClickCost();
        // Both prices use the exponent 3 and share one entry.
        ASSERT_EQ(GameZone::Pow117Value().size(), 1u);
        EXPECT_FLOAT_EQ(GameZone::Pow117Value().at(3), 1.17f * 1.17f * 1.17f);
        UserInfo::GetInstance().OfflineEarningBuyCountAdd();
        // The fourth purchase asks for a new exponent: 100 * 1.17^4 is 187.4, shown as 190, and
        // the cache gains its second entry.
        EXPECT_EQ(GameZone::GetOfflineEarningCost(), 190);
        EXPECT_EQ(GameZone::Pow117Value().size(), 2u);
    }
    // The braces above end the first runtime before this one starts.
    engine::Runtime next;
    EXPECT_TRUE(GameZone::Pow117Value().empty());
}

// Prices follow the counts at the moment of the call.
TEST(GameZoneTest, PricesFollowPurchases) {
    engine::Runtime runtime;
    UserInfo& user = UserInfo::GetInstance();
    // The index is the number of blocks bought so far: the first is free, the second costs 5, and
    // the count goes up only after the price is checked.
    const int expected[] = {0, 5, 100, 110, 110, 120};
    for (int price : expected) {
        EXPECT_EQ(GameZone::GetCmnMoneyBuyBlockCost(), price);
        user.CmnCoinBuyBlockCountChange();
    }
}

TEST(GameZoneTest, InputGateIsClosedAtTheStartOfEveryRun) {
    {
        engine::Runtime runtime;
        EXPECT_FALSE(GameZone::CanAction());
        GameZone::SetCanAction(true);
        EXPECT_TRUE(GameZone::CanAction());
    }
    engine::Runtime next;
    EXPECT_FALSE(GameZone::CanAction());
}

TEST(GameZoneTest, MaterialsByKey) {
    engine::Runtime runtime;
    const engine::MaterialRef base = engine::MakeMaterial("block_base");
    const engine::MaterialRef dimmed = engine::MakeMaterial("block_disable");
    GameZone::InitMaterial(base, dimmed);
    // Just the base key gives the base material; the other keys, unknown and negative ones
    // included, fall back to the dimmed one.
    const std::pair<int, engine::MaterialRef> cases[] = {
        {GameZone::Key_ModelBaseMat, base},
        {GameZone::Key_ModelDisableMat, dimmed},
        {0, dimmed},
        {3, dimmed},
        {-2, dimmed},
    };
    for (const auto& [key, material] : cases) EXPECT_EQ(GameZone::GetMaterial(key), material) << key;
}

TEST(GameZoneTest, RewardVideoWithoutAHandlerNeverCallsBack) {
    engine::Runtime runtime;
    int calls = 0;
    GameZone::ShowISRewardVideo([&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);

    GameZone::SetRewardVideoHandler([](RewardVideoCall call) { call(true); });
    bool rewarded = false;
    GameZone::ShowISRewardVideo([&](bool r) {
        rewarded = r;
        ++calls;
    });
    // One call in total, so the request made without a handler was dropped and not kept for the
    // handler set later.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rewarded);
}

TEST(GameZoneTest, BlockShapes) {
    struct Row {
        int value;
        int cells;
    };
    const Row rows[] = {{1, 1},   {2, 2},   {4, 3},   {8, 3},    {16, 4},   {32, 4},  {64, 4},
                        {128, 4}, {256, 4}, {512, 4}, {1024, 4}, {2048, 4}, {4096, 4}};
    EXPECT_EQ(GameZone::blockDatas.size(), std::size(rows));
    for (const Row& r : rows) {
        const BlockData* data = GameZone::FindBlockData(r.value);
        ASSERT_NE(data, nullptr) << r.value;
        EXPECT_EQ(data->defultValue, r.value);
        // The offsets leave out the block's own cell, hence the one added: 8 lists two offsets and
        // covers three cells.
        EXPECT_EQ(static_cast<int>(data->spaceOccupyingPos.size()) + 1, r.cells) << r.value;
        // Starting with the block's own cell makes an offset of (0, 0) fail as a repeat.
        std::set<std::pair<float, float>> seen = {{0.0f, 0.0f}};
        for (engine::Vector2 offset : data->spaceOccupyingPos) {
            EXPECT_GE(offset.x, 0.0f) << r.value;
            EXPECT_GE(offset.y, 0.0f) << r.value;
            EXPECT_TRUE(seen.insert({offset.x, offset.y}).second) << "cell listed twice in " << r.value;
        }
        EXPECT_EQ(data->startLocalPos.y, 0.0f);
    }
    // The order of the offsets is the order the board records cells in.
    const BlockData* eight = GameZone::FindBlockData(8);
    EXPECT_EQ(eight->spaceOccupyingPos[0], (engine::Vector2{0, 1}));
    EXPECT_EQ(eight->spaceOccupyingPos[1], (engine::Vector2{1, 0}));
    EXPECT_EQ(GameZone::FindBlockData(3), nullptr);
    // The table ends at 4096, so the next doubling has no shape and gives null.
    EXPECT_EQ(GameZone::FindBlockData(8192), nullptr);
}

// With no lock open and rows 0 to 5, the open cells are row 0 and columns 0-1 of rows 1 and 2.
TEST(GameZoneTest, LocksCoverTheRestOfTheStartingBoard) {
    const char* order[] = {"Lock_0", "Lock_1", "Lock_2", "Lock_3", "Lock_4"};
    ASSERT_EQ(GameZone::MapLockDatas.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(GameZone::MapLockDatas[i].first, order[i]);

    std::set<std::pair<int, int>> locked;
    for (const auto& [key, lock] : GameZone::MapLockDatas) {
        for (int i = 0; i < lock.range_x; ++i) {
            for (int j = 0; j < lock.range_z; ++j) {
                const int x = static_cast<int>(lock.startPos.x) + i;
                const int y = static_cast<int>(lock.startPos.y) + j;
                // Row 0 must stay free of locks, and no lock may reach past the last column or
                // above row 5.
                EXPECT_TRUE(x >= 0 && x < GameZone::MAP_MAX_SINGLE_LINE_COUNT && y >= 1 && y <= 5) << key;
                EXPECT_TRUE(locked.insert({x, y}).second) << key << " overlaps another lock";
            }
        }
        // Holds both ways: an ad lock has no price, and a lock without a price must be an ad lock.
        EXPECT_EQ(lock.unlockCost == 0.0f, lock.unlockType == UnlockType::Ad) << key;
    }
    std::set<std::pair<int, int>> open;
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x < GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++x) {
            if (!locked.count({x, y})) open.insert({x, y});
        }
    }
    // Four cells in rows 1 and 2 and the seven of row 0 make 11 open cells out of 42, so the locks
    // have to cover the other 31.
    std::set<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {0, 2}, {1, 2}};
    for (int x = 0; x < 7; ++x) expected.insert({x, 0});
    EXPECT_EQ(open, expected);

    EXPECT_EQ(GameZone::FindMapLockData("Lock_3")->unlockCost, 120000.0f);
    EXPECT_EQ(GameZone::FindMapLockData("Lock_5"), nullptr);
}

TEST(GameZoneTest, OnlyRowsSixAndSevenCanBeBought) {
    EXPECT_EQ(GameZone::UnlockGameLineCost.at(6), 5000000);
    EXPECT_EQ(GameZone::UnlockGameLineCost.at(7), 10000000);
    EXPECT_EQ(GameZone::UnlockGameLineCost.count(8), 0u);
    // With the size fixed at two, a price for another row cannot be added without changing this
    // test.
    EXPECT_EQ(GameZone::UnlockGameLineCost.size(), 2u);
}

}  // namespace
}  // namespace game
