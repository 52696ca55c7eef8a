#include "game/services/MorvoEventCall.h"

#include "engine/core/Runtime.h"
#include "game/foundation/GameUtils.h"
#include "game/services/HTTPClient.h"

namespace DeraZezuDOR {

MorvoEventCall& MorvoEventCall::Instance() {
    return engine::Runtime::Current().Get<MorvoEventCall>();
}

MorvoEventCall::MorvoEventCall() {
    Init();
    HTTPClient::GetInstance();
}

void MorvoEventCall::Init() {
    morvoEvent = MorvoEvent::ForThisDevice();
}

void MorvoEventCall::LogEvent(std::string_view eventType) {
    UpdateEvent(eventType, std::nullopt, true);
}

void MorvoEventCall::LogAdsEvent(std::string_view adData) {
    UpdateEvent(AD_Event, adData, true);
}

void MorvoEventCall::UpdateEvent(std::string_view eventType, std::optional<std::string_view> adsData,
                                 bool log) {
    morvoEvent.event_type = eventType;
    if (adsData)
        morvoEvent.ads_data = std::string(*adsData);
    else
        morvoEvent.ads_data.reset();
    if (!log) return;
    morvoEvent.timestamp = game::GameUtils::NowTimeStamp_MillSeconds();
    HTTPClient::GetInstance().EventPost(morvoEvent.ToJson());
}

}  // namespace DeraZezuDOR
