/*
 * Converts between calendar dates and day counts, and supplies the time and zone offset from the
 * system or from a clock set by hand. CivilFromSeconds reduces an instant to whole days for
 * CivilFromDays; SetUtc goes the other way through DaysFromCivil. Callers get whichever clock the
 * runtime holds through Current().
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "engine/core/Runtime.h"

namespace engine {

// Howard Hinnant's civil calendar algorithms.
std::int64_t DaysFromCivil(CivilDate date) {
    // Years are counted from March, which puts the leap day last. 1 January 1970 becomes y 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const std::int64_t y = static_cast<std::int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp + (mp < 10 ? 3 : -9);
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

CivilDate CivilFromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    // Division truncates toward zero, so -1 would land on day 0; the step down makes it day -1, 31
    // December 1969.
    if (seconds % 86400 < 0) --days;
    return CivilFromDays(days);
}

WallClock& WallClock::Current() {
    return Runtime::Current().Get<WallClock>();
}

std::int64_t WallClock::NowUtcMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t WallClock::LocalOffsetSeconds(std::int64_t utcSeconds) const {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // If the conversion fails, the zone is treated as UTC.
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

void ManualWallClock::SetUtc(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    // Fields are summed without range checks, so hour 24 carries into the next day.
    const std::int64_t seconds =
        DaysFromCivil({year, month, day}) * 86400 + hour * 3600 + minute * 60 + second;
    nowMs_ = seconds * 1000 + millisecond;
}

ManualWallClock& InstallManualWallClock(Runtime& runtime) {
    // The runtime takes ownership below; the raw pointer is kept only to return the concrete type.
    auto* clock = new ManualWallClock();
    runtime.Install<WallClock>(std::unique_ptr<WallClock>(clock));
    return *clock;
}

}  // namespace engine
