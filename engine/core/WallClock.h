#pragma once
// The calendar clock: the current time in UTC milliseconds and the local time zone's offset from
// UTC at any instant (summer time included). The system clock is the default instance of a
// runtime; tests install a ManualWallClock to set dates and zones.

#include <cstdint>
#include <functional>

namespace engine {

class Runtime;

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

// Days since 1 January 1970 of a date in the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(CivilDate date);
CivilDate CivilFromDays(std::int64_t days);
// The date of an instant given in seconds since 1970 (floor division, so before 1970 works too).
CivilDate CivilFromSeconds(std::int64_t seconds);

class WallClock {
public:
    virtual ~WallClock() = default;
    // The clock of the current runtime.
    static WallClock& Current();

    virtual std::int64_t NowUtcMilliseconds() const;
    // Seconds east of UTC of the local time zone at that instant (seconds since 1970, UTC).
    virtual std::int64_t LocalOffsetSeconds(std::int64_t utcSeconds) const;
};

class ManualWallClock final : public WallClock {
public:
    using OffsetRule = std::function<std::int64_t(std::int64_t utcSeconds)>;

    std::int64_t NowUtcMilliseconds() const override { return nowMs_; }
    std::int64_t LocalOffsetSeconds(std::int64_t utcSeconds) const override {
        return rule_ ? rule_(utcSeconds) : offset_;
    }

    void SetUtcMilliseconds(std::int64_t ms) { nowMs_ = ms; }
    void SetUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0);
    void Advance(std::int64_t ms) { nowMs_ += ms; }
    // One offset for every instant.
    void SetOffset(std::int64_t seconds) {
        offset_ = seconds;
        rule_ = nullptr;
    }
    // An offset that depends on the instant (zones with summer time, a zone changed since 1970).
    void SetOffsetRule(OffsetRule rule) { rule_ = std::move(rule); }

private:
    std::int64_t nowMs_ = 0;
    std::int64_t offset_ = 0;
    OffsetRule rule_;
};

// Installs a manual clock as the runtime's wall clock; call before anything asks for the clock.
ManualWallClock& InstallManualWallClock(Runtime& runtime);

}  // namespace engine
