#include "sdk/analytics/GameAnalytics.h"

#include "engine/core/Runtime.h"

namespace sdk {

GameAnalytics& GameAnalytics::Instance() {
    return engine::Runtime::Current().Get<GameAnalytics>();
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression,
                                        std::optional<int> score) {
    if (!initialized_) return;
    nlohmann::ordered_json p;
    p["status"] = status == ProgressionStatus::Start      ? "start"
                  : status == ProgressionStatus::Complete ? "complete"
                                                          : "fail";
    p["progression"] = progression;
    if (score) p["score"] = *score;
    log_.Write("progression", p);
}

}  // namespace sdk
