/*
 * Reads the current wall clock under a plain runtime, then under one with a manual clock
 * installed, and checks that the manual clock is the one in use.
 */
#include "engine/core/WallClock.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

TEST(WallClockTest, TheSystemClockIsTheDefaultAndAManualOneReplacesIt) {
    {
        Runtime runtime;
        const std::int64_t now = WallClock::Current().NowUtcMilliseconds();
        EXPECT_GT(now, DaysFromCivil({2024, 1, 1}) * 86400000LL);
        const std::int64_t offset = WallClock::Current().LocalOffsetSeconds(now / 1000);
        EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600) << "no zone is further than 14 hours from UTC";
    }
    Runtime runtime;
    ManualWallClock& clock = InstallManualWallClock(runtime);
    // The last argument is milliseconds, hence seconds times 1000 plus 9 below.
    clock.SetUtc(2027, 3, 5, 6, 7, 8, 9);
    EXPECT_EQ(&WallClock::Current(), &clock);
    EXPECT_EQ(WallClock::Current().NowUtcMilliseconds(),
              (DaysFromCivil({2027, 3, 5}) * 86400 + 6 * 3600 + 7 * 60 + 8) * 1000 + 9);
}

}  // namespace
}  // namespace engine
