#include "game/core/OfflineTimeManager.h"

#include <climits>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "game/core/KeysHelper.h"

namespace game {

OfflineTimeManager& OfflineTimeManager::Instance() {
    return engine::Runtime::Current().Get<OfflineTimeManager>();
}

float OfflineTimeManager::GetTimeStamp() const {
    const std::int64_t ms = engine::WallClock::Current().NowUtcMilliseconds();
    return static_cast<float>(static_cast<double>(ms) / 1000.0);
}

void OfflineTimeManager::SetOfflineTime() {
    engine::Runtime::Current().Store().SetFloat(KeysHelper::KEY_OfflineTimeStamp, GetTimeStamp());
}

std::int32_t OfflineTimeManager::OfflineTime() const {
    const float a = engine::Runtime::Current().Store().GetFloat(KeysHelper::KEY_OfflineTimeStamp, 0.0f);
    if (!(a > 0)) return -1;
    const float b = GetTimeStamp();
    const float d = std::trunc(b - a);
    // Not a number (a damaged stamp) or no time at all gives nothing; a span beyond the int range
    // (a damaged, tiny stamp after 2038) is as long as it can be.
    if (!(d > 0)) return -1;
    if (d >= 2147483647.0f) return INT_MAX;
    return static_cast<std::int32_t>(d);
}

}  // namespace game
