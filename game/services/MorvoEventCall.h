#pragma once
// Reports every analytics event of the game to the maker's event server. One shared record
// (`morvoEvent`) describes the device and the player; each event sets its type, its ad data and
// the time, and the whole record is serialised at once and posted. The record keeps the last
// event's values until the next one.
//
// The record is made with the device's values, and the HTTP client made ready, on first use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/services/MorvoEvent.h"
#include "game/services/MorvoEventType.h"

namespace DeraZezuDOR {

class MorvoEventCall {
public:
    static constexpr std::string_view DefaultDeviceId = MorvoEvent::kDefaultDeviceId;
    static constexpr std::string_view AD_Event = MorvoEventType::AD_Event;
    static constexpr std::string_view VideoClosed_Complete = MorvoEventType::VideoClosed_Complete;
    static constexpr std::string_view VideoClosed_NotComplete = MorvoEventType::VideoClosed_NotComplete;

    static MorvoEventCall& Instance();
    MorvoEventCall();

    // A fresh record with the device's values.
    void Init();
    void LogEvent(std::string_view eventType);
    // An ad impression: "ad_revenue" with the impression's JSON text.
    void LogAdsEvent(std::string_view adData);
    // Sets the event and, when log, stamps the time and posts the record. Throws
    // nlohmann::json::exception on text that is not UTF-8 (nothing is posted then).
    void UpdateEvent(std::string_view eventType, std::optional<std::string_view> adsData, bool log);

    void SetDeviceId(std::string_view deviceId) { morvoEvent.device_id = deviceId; }
    void SetUserCreateTime(std::int64_t timeStamp) { morvoEvent.user_create_ts = timeStamp; }
    void SetUserLoginTime(std::int64_t timeStamp) { morvoEvent.last_login_ts = timeStamp; }
    void SetAppAttributeData(std::string_view attributeData) { morvoEvent.conversion = attributeData; }
    const std::string& DeviceId() const { return morvoEvent.device_id; }

    MorvoEvent morvoEvent;

private:
    // Kept for their room: the record's text, and the ad data's text while an event has none.
    std::string record_;
    std::string spareAdsData_;
};

}  // namespace DeraZezuDOR
