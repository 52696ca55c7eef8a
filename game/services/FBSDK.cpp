#include "game/services/FBSDK.h"

#include "engine/core/Runtime.h"
#include "game/services/AnalyticsRecord.h"

namespace DeraZezuDOR {

FBSDK& FBSDK::GetInstance() {
    return engine::Runtime::Current().Get<FBSDK>();
}

void FBSDK::LogAppEvent(std::string_view eventType, std::string_view content) {
    lines_.push_back(AnalyticsLine("facebook", eventType, "fb_description", content));
}

}  // namespace DeraZezuDOR
