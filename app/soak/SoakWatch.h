#pragma once
// Judges a long run's gauges minute by minute. The minutes up to warmUpMinutes are the warm-up:
// they only set the peaks. After it, the resident memory may not rise more than
// kMemoryAllowanceKb above its warm-up peak and the open descriptors not above theirs. A pool's
// idle objects at a settled moment are everything it made, the high-water mark of its busiest
// moment so far (the most pop-ups in the air at once); a longer run tops that now and then, by a
// little, while a pool that loses its objects grows without end. So a pool may not pass twice its
// warm-up peak plus kPoolSlack. Keeps the figures the run reports.

#include <string>
#include <vector>

#include "app/soak/SoakGauges.h"

namespace quorbital {

class SoakWatch {
public:
    static constexpr long long kMemoryAllowanceKb = 4096;
    static constexpr std::size_t kPoolSlack = 8;

    // The most idle objects a pool may hold after the warm-up.
    static std::size_t PoolLimit(std::size_t warmUpPeak) { return 2 * warmUpPeak + kPoolSlack; }

    explicit SoakWatch(int warmUpMinutes) : warmUp_(warmUpMinutes) {}

    // The gauges read after `minute` (1, 2, …); answers what they break, one text per rule.
    std::vector<std::string> Add(int minute, const SoakGauges& gauges);

    int WarmUpMinutes() const { return warmUp_; }
    const SoakGauges& First() const { return first_; }
    const SoakGauges& WarmUpPeak() const { return warmPeak_; }
    const SoakGauges& LaterPeak() const { return laterPeak_; }
    // The least-squares slope of the resident memory after the warm-up, in kB per game hour.
    double MemorySlopeKbPerHour() const;

private:
    int warmUp_;
    bool any_ = false;
    SoakGauges first_, warmPeak_, laterPeak_;
    std::vector<double> hours_, residentKb_;
};

}  // namespace quorbital
