#pragma once
// Statistics and leaderboards: a player's statistic values, their update limit, and the boards
// read by position or around a player.
#include <set>
#include <string>

#include "backend/ApiContext.h"

namespace backend {

class StatisticOperations {
public:
    explicit StatisticOperations(ApiContext& context) : context_(context) {}

    ojson UpdatePlayerStatistics(ApiCall& c);
    ojson GetPlayerStatistics(ApiCall& c);
    ojson GetLeaderboard(ApiCall& c);
    ojson GetLeaderboardAroundPlayer(ApiCall& c);

    // A player's statistics as the API lists them; all of them when `names` is null.
    ojson StatisticsOf(const std::string& playerId, const std::set<std::string>* names);

private:
    void CheckRate(const std::string& playerId);
    Aggregation AggregationOf(const std::string& name) const;

    ApiContext& context_;
};

}  // namespace backend
