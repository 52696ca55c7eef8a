#include "game/services/MorvoEventCall.h"

#include "engine/core/Runtime.h"

namespace DeraZezuDOR {

MorvoEventCall& MorvoEventCall::Instance() {
    return engine::Runtime::Current().Get<MorvoEventCall>();
}

void MorvoEventCall::LogEvent(std::string_view eventType) {
    sent_.push_back({std::string(eventType), std::nullopt});
}

void MorvoEventCall::LogAdsEvent(std::string_view adData) {
    sent_.push_back({std::string(AD_Event), std::string(adData)});
}

}  // namespace DeraZezuDOR
