// The day and offline clocks on a clock the tests set: day keys (UTC and local), the event
// servers' millisecond stamp, the day check with its renewals, and offline time on the stored
// 32-bit float stamp.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/WallClock.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/OfflineTimeManager.h"
#include "game/foundation/GameUtils.h"
#include "game/session/GameDayManager.h"
#include "tests/game/core/UserInfoFixture.h"

namespace game {
namespace {

// Offsets given to the clock are in seconds, while Advance and SetUtcMilliseconds count
// milliseconds, so this constant must not be passed to those two.
constexpr std::int64_t kHour = 3600;

// Puts a settable clock into the base fixture's runtime; the base is constructed first, so
// Runtime() can already be used in the initializer. Tests create it as a local variable instead of
// through TEST_F, so a table can give each row a new one with nothing left over from the row
// before.
class ClockFixture : public testing::UserInfoFixture {
public:
    ClockFixture() : clock(engine::InstallManualWallClock(Runtime())) {}
    engine::ManualWallClock& clock;
};

TEST(DayKeyTest, YearMonthDayWithoutLeadingZeros) {
    struct Case {
        int y, m, d;
        const char* key;
    };
    // The key is the three numbers written one after another without padding, so it is not unique:
    // 2027, 1, 11 and 2027, 11, 1 both join to 2027111. Stored keys depend on this exact form.
    const Case cases[] = {
        {2027, 3, 5, "202735"},     {2026, 12, 18, "20261218"},
        {2027, 1, 11, "2027111"},   {2027, 11, 1, "2027111"},  // shares its key with 11 January
        {2027, 10, 10, "20271010"}, {2000, 2, 29, "2000229"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtils::DayKey(c.y, c.m, c.d), c.key) << c.key;
}

TEST(CivilDateTest, RoundTripsAndLeapDays) {
    // The days count from 1 January 1970 as day 0. The list takes in the day before it (-1), 1
    // March 1970 (59), just after a February of 28 days, and 1 January 2000 (10957).
    for (std::int64_t days : {-1LL, 0LL, 59LL, 10957LL, 20819LL, 24000LL, 50000LL}) {
        engine::CivilDate d = engine::CivilFromDays(days);
        EXPECT_EQ(engine::DaysFromCivil(d), days) << days;
    }
    engine::CivilDate leap = engine::CivilFromDays(engine::DaysFromCivil({2028, 2, 29}) + 1);
    EXPECT_EQ(leap.month, 3);
    EXPECT_EQ(leap.day, 1);
    // One second before 1970 has to round down to day -1. Division that truncates toward zero
    // would give day 0 and report 1 January 1970.
    engine::CivilDate before = engine::CivilFromSeconds(-1);
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.day, 31);
}

TEST(DayClockTest, TheGameDayIsUtcWhileTheLocalDayFollowsTheZone) {
    struct Case {
        int h, min;                // on 31 December 2026, UTC
        std::int64_t offsetHours;  // the device's zone
        const char* utcDay;
        const char* localDay;
    };
    // The local day comes from UTC plus the offset: 23:30 + 2 h is 01:30 on 1 January, and 03:00 -
    // 5 h is 22:00 on 30 December. GetDay must stay on the 31st in every row.
    const Case cases[] = {
        {23, 30, 0, "20261231", "20261231"},
        {23, 30, 2, "20261231", "202711"},   // already New Year's Day east of UTC
        {3, 0, -5, "20261231", "20261230"},  // still the day before west of UTC
        {0, 0, 0, "20261231", "20261231"},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.clock.SetUtc(2026, 12, 31, c.h, c.min);
        f.clock.SetOffset(c.offsetHours * kHour);
        EXPECT_EQ(GameZone::GetDay(), c.utcDay);
        EXPECT_EQ(GameUtils::GetNowDay(), c.localDay);
    }
}

TEST(DayClockTest, MillisecondStampCarriesTheChangeOfOffsetSince1970) {
    ClockFixture f;
    f.clock.SetUtc(2027, 7, 1, 12, 0, 0, 789);
    // Read once before the loop, since the rows change only the offset and never the instant.
    const std::int64_t utcMs = f.clock.NowUtcMilliseconds();
    struct Case {
        std::int64_t offsetNow, offsetIn1970;
        std::int64_t expected;
    };
    // Expected is utcMs + (offsetNow - offsetIn1970) in milliseconds. For -4 h now and -5 h then,
    // the difference is +1 h, or 3600000.
    const Case cases[] = {
        {0, 0, utcMs},
        {2 * kHour, 2 * kHour, utcMs},            // the same zone then and now: true UTC
        {2 * kHour, 1 * kHour, utcMs + 3600000},  // summer time now, winter on 1 January 1970
        {-4 * kHour, -5 * kHour, utcMs + 3600000},
        {1 * kHour, 3 * kHour, utcMs - 7200000},  // the zone moved west since
    };
    for (const Case& c : cases) {
        // The rule answers by the instant asked about: the first 86400 s of 1970 get the old
        // offset, anything later the present one. It holds the row by reference, so it must not be
        // called once the table is gone.
        f.clock.SetOffsetRule(
            [&](std::int64_t utcSeconds) { return utcSeconds < 86400 ? c.offsetIn1970 : c.offsetNow; });
        EXPECT_EQ(GameUtils::NowTimeStamp_MillSeconds(), c.expected);
    }
}

TEST(DayClockTest, TheFirstStartIsANewDayAndStoresTodaysKey) {
    ClockFixture f;
    f.clock.SetUtc(2026, 12, 18, 9);
    GameDayManager::Instance().OnApplicationFocus();
    EXPECT_EQ(f.Runtime().Store().GetString(KeysHelper::KEY_Day), "20261218");
    EXPECT_EQ(f.Runtime().Store().GetInt(KeysHelper::KEY_RobotFingerTime), 45)
        << "the robot finger's new day";
    // Drops the writes of the first focus, so that the check below sees only what the second one
    // does.
    f.events.clear();
    GameDayManager::Instance().OnApplicationFocus();
    EXPECT_TRUE(f.events.empty()) << "the same day again renews nothing";
}

TEST(DayClockTest, ResumingAfterMidnightUtcRenewsTheFreeLevelsAndTheRobotFinger) {
    ClockFixture f;
    // Seeding leaves no entry in events, which the first check below relies on. The literal key
    // names also pin the names under which players' data is stored.
    f.Seed().SetString("datagameday", "20261231");
    f.Seed().SetInt("blockmoneymorefree", 0);
    f.Seed().SetInt("autoclickspeedfree", 0);
    f.Seed().SetInt("robotfingertime", 150);  // grown by videos yesterday

    f.clock.SetUtc(2026, 12, 31, 23, 59);
    f.clock.SetOffset(3 * kHour);  // locally it is New Year's Day already; the game day is UTC
    GameDayManager::Instance().OnApplicationFocus();
    EXPECT_TRUE(f.events.empty());

    // The argument is in milliseconds: two minutes take 23:59 to 00:01, and the UTC key changes
    // from 20261231 to 202711.
    f.clock.Advance(2 * 60 * 1000);  // 00:01 UTC
    GameDayManager::Instance().OnApplicationFocus();
    // The comparison includes the order: the day key is written first, then the two free flags,
    // then the robot finger time.
    EXPECT_EQ(f.events, (std::vector<std::string>{"write datagameday", "write blockmoneymorefree",
                                                  "write autoclickspeedfree", "write robotfingertime"}));
    EXPECT_EQ(f.User().BlockMoneyIncomeFree(), 1);
    EXPECT_EQ(f.User().AutoClickSpeedFree(), 1);
    EXPECT_EQ(f.Runtime().Store().GetInt(KeysHelper::KEY_RobotFingerTime), 90)
        << "falls back to its daily cap";
}

TEST(DayClockTest, ANewDayWritesOnlyTheFlagsThatAreNotSetAlready) {
    struct Case {
        int incomeFree, speedFree;
        std::vector<std::string> writes;
    };
    // A flag that is already 1 causes no write, but the day key and the robot finger time are
    // written in every row.
    const Case cases[] = {
        {0,
         0,
         {"write datagameday", "write blockmoneymorefree", "write autoclickspeedfree",
          "write robotfingertime"}},
        {1, 0, {"write datagameday", "write autoclickspeedfree", "write robotfingertime"}},
        {0, 1, {"write datagameday", "write blockmoneymorefree", "write robotfingertime"}},
        {1, 1, {"write datagameday", "write robotfingertime"}},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.Seed().SetInt("blockmoneymorefree", c.incomeFree);
        f.Seed().SetInt("autoclickspeedfree", c.speedFree);
        // Called directly with a key, so the result depends neither on the clock nor on the
        // comparison with the stored day.
        GameDayManager::Instance().NewDay("2027111");
        EXPECT_EQ(f.events, c.writes) << c.incomeFree << c.speedFree;
    }
}

// A start of the application at this instant (ms since 1970) after one that ended at that.
std::int32_t OfflineBetween(std::int64_t endedMs, std::int64_t startedMs) {
    ClockFixture f;
    f.clock.SetUtcMilliseconds(endedMs);
    // The stamp must be stored before the clock moves on, because it is taken from the current
    // time.
    OfflineTimeManager::Instance().SetOfflineTime();
    f.clock.SetUtcMilliseconds(startedMs);
    return OfflineTimeManager::Instance().OfflineTime();
}

TEST(OfflineTimeTest, MeasuredOnThe128SecondGrainOfTheStoredStamp) {
    // 18 December 2026 00:00:00 UTC is 1,797,552,000 s: between 2^30 and 2^31, where a float
    // holds multiples of 128 s. 1,797,552,000 = 14,043,375 x 128, a point of the grain.
    const std::int64_t onGrain = 1797552000LL * 1000;
    struct Case {
        const char* what;
        std::int64_t ended, offFor;  // ms
        std::int32_t expected;
    };
    // Both ends are rounded to the grain before subtracting. 600 s is 4.69 steps, rounds to 5 and
    // gives 640. In the third row 65 s rounds up to 128 and 665 s down to 640, leaving 512. A
    // difference of zero or less gives -1, so 50 s, which rounds to 0, counts as no time.
    const Case cases[] = {
        {"ten minutes from a grain point", onGrain, 600000, 640},
        {"ten minutes from just past one", onGrain + 1000, 600000, 640},
        {"ten minutes from just past a rounding edge", onGrain + 65000, 600000, 512},
        {"896 s", onGrain, 896000, 896},
        {"the smallest positive time", onGrain, 128000, 128},
        {"below the grain", onGrain, 50000, -1},
        {"no time at all", onGrain, 0, -1},
        {"the clock was set back", onGrain, -3600000, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(OfflineBetween(c.ended, c.ended + c.offFor), c.expected) << c.what;
}

TEST(OfflineTimeTest, NoUsableStampGivesNothing) {
    struct Case {
        const char* what;
        float stamp;  // NaN: leave the key absent
        // False leaves the key absent, as in the first row; the NaN row sets it to true and really
        // stores its NaN.
        bool store;
        std::int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every ordered comparison with NaN is false, so a check such as stamp <= 0 alone would let it
    // through. The stamp 4e9 lies beyond the clock's 2026 time, so the difference is negative.
    const Case cases[] = {
        {"first start", 0, false, -1},       {"zero", 0.0f, true, -1},
        {"negative", -512.0f, true, -1},     {"damaged (not a number)", nan, true, -1},
        {"from the future", 4e9f, true, -1},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.clock.SetUtc(2026, 12, 18);
        if (c.store) f.Seed().SetFloat("offlinetimestamp", c.stamp);
        EXPECT_EQ(OfflineTimeManager::Instance().OfflineTime(), c.expected) << c.what;
    }
}

TEST(OfflineTimeTest, ATinyStampAfter2038StaysInRange) {
    ClockFixture f;
    f.Seed().SetFloat("offlinetimestamp", 1.0f);
    // The start of 2040 is 2,208,988,800 s, above INT_MAX (2,147,483,647). The difference has to
    // be capped before the conversion, since converting an out-of-range float to an int is
    // undefined in C++.
    f.clock.SetUtc(2040, 1, 1);
    EXPECT_EQ(OfflineTimeManager::Instance().OfflineTime(), INT_MAX);
}

TEST(OfflineTimeTest, TheStampIsTheUtcTimeRoundedToAFloat) {
    ClockFixture f;
    // 63.999 s past a grain point is just under half of the 128 s step, so the stamp rounds down
    // to that point.
    f.clock.SetUtcMilliseconds(1797552000LL * 1000 + 63999);
    f.clock.SetOffset(5 * kHour);  // the zone plays no part
    EXPECT_EQ(OfflineTimeManager::Instance().GetTimeStamp(), 1797552000.0f);
    f.clock.Advance(2);  // 64.001 s past the grain point rounds up
    EXPECT_EQ(OfflineTimeManager::Instance().GetTimeStamp(), 1797552128.0f);
    OfflineTimeManager::Instance().SetOfflineTime();
    // Exact equality is right here: 1,797,552,128 is 14,043,376 x 128, which a float holds
    // exactly, and the stored value must match what GetTimeStamp returned.
    EXPECT_EQ(f.Runtime().Store().GetFloat(KeysHelper::KEY_OfflineTimeStamp), 1797552128.0f);
}

}  // namespace
}  // namespace game
