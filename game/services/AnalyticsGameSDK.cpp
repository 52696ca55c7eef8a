/*
 * Forwards progression events to GameAnalytics once Init has set the enable flag; until then both
 * event methods return early and nothing is kept for later.
 */
#include "game/services/AnalyticsGameSDK.h"

#include "engine/core/Runtime.h"
#include "sdk/analytics/GameAnalytics.h"

namespace DeraZezuDOR {

AnalyticsGameSDK& AnalyticsGameSDK::GetInstance() {
    return engine::Runtime::Current().Get<AnalyticsGameSDK>();
}

void AnalyticsGameSDK::Init() {
    sdk::GameAnalytics::Instance().Initialize();
    // Set last, so if Initialize throws the wrapper stays disabled.
    enable = true;
}

void AnalyticsGameSDK::NewProgressionEvent_Start(std::string_view describe) {
    if (!enable) return;
    sdk::GameAnalytics::Instance().NewProgressionEvent(sdk::ProgressionStatus::Start, describe, std::nullopt);
}

void AnalyticsGameSDK::NewProgressionEvent_Complete(std::string_view describe, int score) {
    if (!enable) return;
    // Zero still counts as completed: 0 goes out as Complete with score 0, -1 as Fail.
    if (score < 0)
        sdk::GameAnalytics::Instance().NewProgressionEvent(sdk::ProgressionStatus::Fail, describe,
                                                           std::nullopt);
    else
        sdk::GameAnalytics::Instance().NewProgressionEvent(sdk::ProgressionStatus::Complete, describe, score);
}

}  // namespace DeraZezuDOR
