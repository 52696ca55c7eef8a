// The calendar helpers of GameUtils: today's local day key and the event servers' time stamp.
#include <string>

#include "engine/core/WallClock.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/StringUtils.h"

namespace game {

std::string GameUtils::DayKey(int year, int month, int day) {
    const std::string y = std::to_string(year);
    const std::string m = std::to_string(month);
    const std::string d = std::to_string(day);
    return StringUtils::ConnectString({y, m, d});
}

std::string GameUtils::GetNowDay() {
    const engine::WallClock& clock = engine::WallClock::Current();
    std::int64_t ms = clock.NowUtcMilliseconds();
    std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const engine::CivilDate date = engine::CivilFromSeconds(seconds + clock.LocalOffsetSeconds(seconds));
    return DayKey(date.year, date.month, date.day);
}

std::int64_t GameUtils::NowTimeStamp_MillSeconds() {
    const engine::WallClock& clock = engine::WallClock::Current();
    const std::int64_t ms = clock.NowUtcMilliseconds();
    const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    // Local now minus the local time of the epoch, each with its own date's offset.
    return ms + (clock.LocalOffsetSeconds(seconds) - clock.LocalOffsetSeconds(0)) * 1000;
}

}  // namespace game
