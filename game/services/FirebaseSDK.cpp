#include "game/services/FirebaseSDK.h"

#include "engine/core/Runtime.h"
#include "game/services/AnalyticsRecord.h"

namespace DeraZezuDOR {

FirebaseSDK& FirebaseSDK::GetInstance() {
    return engine::Runtime::Current().Get<FirebaseSDK>();
}

void FirebaseSDK::LogEvent(std::string_view eventType, std::string_view parameterValue) {
    lines_.push_back(AnalyticsLine("firebase", eventType, eventType, parameterValue));
}

}  // namespace DeraZezuDOR
