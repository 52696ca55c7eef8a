/*
 * Turns progression events into lines of log_ once Initialize() has been called. There is no poll
 * or queue: the line is written before the call returns.
 */
#include "sdk/analytics/GameAnalytics.h"

#include "engine/core/Runtime.h"

namespace sdk {

GameAnalytics& GameAnalytics::Instance() {
    return engine::Runtime::Current().Get<GameAnalytics>();
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression,
                                        std::optional<int> score) {
    if (!initialized_) return;
    log_.Write("progression", [&](JsonWriter& p) {
        p.Field("status", status == ProgressionStatus::Start      ? "start"
                          : status == ProgressionStatus::Complete ? "complete"
                                                                  : "fail");
        p.Field("progression", progression);
        // Without a score the member is left out; passing the optional itself to Field would write
        // null.
        if (score) p.Field("score", *score);
    });
}

}  // namespace sdk
