#pragma once
// How long the game was closed: the time stamp stored when the application ends, and the seconds
// since it. The stamp is a 32-bit float of seconds since 1970 (UTC): for present-day dates that
// holds whole multiples of 128 seconds, so every offline time is a multiple of 128 seconds.

#include <cstdint>

namespace game {

class OfflineTimeManager {
public:
    static OfflineTimeManager& Instance();

    // Seconds since 1 January 1970 00:00 UTC, exact, then rounded to a 32-bit float.
    float GetTimeStamp() const;
    // Stores GetTimeStamp() as the moment the application ended.
    void SetOfflineTime();
    // Whole seconds since the stored stamp; -1 when there is none or the difference is not positive
    // (a first start, a clock set back, less than the 128-second grain).
    std::int32_t OfflineTime() const;
};

}  // namespace game
