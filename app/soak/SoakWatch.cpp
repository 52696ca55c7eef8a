/*
 * Folds each minute's reading into one of two peaks, and after the warm-up also tests it against
 * limits drawn from the warm-up peak. Later readings never raise that peak, so slow growth cannot
 * lift its own limit. Scene objects and running tweens are recorded without a rule.
 */
#include "app/soak/SoakWatch.h"

#include <algorithm>

namespace quorbital {

namespace {

// Each field peaks on its own, so the result may mix minutes: 100 kB with 9 descriptors, then 90
// kB with 12, gives 100 and 12.
void Raise(SoakGauges& peak, const SoakGauges& g) {
    peak.residentKb = std::max(peak.residentKb, g.residentKb);
    peak.openDescriptors = std::max(peak.openDescriptors, g.openDescriptors);
    peak.sceneObjects = std::max(peak.sceneObjects, g.sceneObjects);
    peak.runningTweens = std::max(peak.runningTweens, g.runningTweens);
    for (size_t i = 0; i < g.pools.size(); ++i) peak.pools[i] = std::max(peak.pools[i], g.pools[i]);
}

}  // namespace

// Warm-up minutes must be added before later ones, whose limits rest on them.
std::vector<std::string> SoakWatch::Add(int minute, const SoakGauges& g) {
    std::vector<std::string> broken;
    if (!any_) first_ = g;
    any_ = true;
    if (minute <= warmUp_) {
        Raise(warmPeak_, g);
        return broken;
    }
    Raise(laterPeak_, g);
    hours_.push_back(minute / 60.0);
    residentKb_.push_back(static_cast<double>(g.residentKb));
    if (g.residentKb > warmPeak_.residentKb + kMemoryAllowanceKb)
        broken.push_back("resident memory " + std::to_string(g.residentKb) + " kB, the warm-up peak was " +
                         std::to_string(warmPeak_.residentKb) + " kB");
    if (g.openDescriptors > warmPeak_.openDescriptors)
        broken.push_back(std::to_string(g.openDescriptors) + " open descriptors, the warm-up peak was " +
                         std::to_string(warmPeak_.openDescriptors));
    // A warm-up peak of 5 allows 18 idle objects, and 19 is reported; a pool that was empty may
    // still reach 8.
    for (size_t i = 0; i < g.pools.size(); ++i)
        if (g.pools[i] > PoolLimit(warmPeak_.pools[i]))
            broken.push_back("the " + std::string(SoakGauges::kPoolNames[i]) + " pool holds " +
                             std::to_string(g.pools[i]) + ", more than twice its warm-up peak of " +
                             std::to_string(warmPeak_.pools[i]));
    return broken;
}

double SoakWatch::MemorySlopeKbPerHour() const {
    const std::vector<double>& x = hours_;
    const std::vector<double>& y = residentKb_;
    if (x.size() < 2) return 0;
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // Zero when all the hours are equal. For 100 kB at hour 1 and 160 kB at hour 2, d is 2*5 - 3*3
    // = 1 and the slope (2*420 - 3*260) / 1 = 60.
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

}  // namespace quorbital
