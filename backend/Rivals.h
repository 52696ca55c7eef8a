#pragma once
// Simulated rival accounts, so a leaderboard on one machine is not empty. Each rival's total
// follows from its id alone (a start value spread log-uniformly from a few thousand to a few
// hundred million and a steady hourly gain), so several server processes sharing one store all
// compute the same values.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/store/Store.h"

namespace backend {

constexpr const char* kRivalBoard = "champions";

struct RivalCurve {
    int32_t start = 0;        // value when seeded
    int64_t gainPerHour = 0;  // steady growth, coins per hour
};

RivalCurve RivalCurveOf(const std::string& id);
int32_t RivalValueAt(const RivalCurve& curve, int64_t seededAt, int64_t now);

// Reads one name a line; blank lines and lines starting with '#' are skipped.
std::vector<std::string> LoadRivalNames(const std::string& path);
std::string DefaultRivalNamesPath();

// Seeds `count` rivals when the title has never been seeded; returns how many were made.
int SeedRivals(Store& store, int count, const std::vector<std::string>& names, int64_t now);
// Moves every rival's total to its value at `now`.
void GrowRivals(Store& store, int64_t now);

}  // namespace backend
