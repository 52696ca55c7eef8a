#pragma once
// The maker's event-report server, as far as the advertising layer needs it today: the device id
// it stamps on every record, and the events and ad impressions it is handed, kept in order. The
// posting itself comes with the own-server protocol.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DeraZezuDOR {

class MorvoEventCall {
public:
    static constexpr std::string_view DefaultDeviceId = "defult_device_id";
    static constexpr std::string_view AD_Event = "ad_revenue";
    static constexpr std::string_view VideoClosed_Complete = "VideoClosed_Complete";
    static constexpr std::string_view VideoClosed_NotComplete = "VideoClosed_Not_Complete";

    struct Sent {
        std::string eventType;
        std::optional<std::string> adsData;  // the impression's JSON text, for "ad_revenue" only
    };

    static MorvoEventCall& Instance();

    void SetDeviceId(std::string_view deviceId) { deviceId_ = deviceId; }
    const std::string& DeviceId() const { return deviceId_; }
    void LogEvent(std::string_view eventType);
    void LogAdsEvent(std::string_view adData);

    const std::vector<Sent>& SentEvents() const { return sent_; }

private:
    std::string deviceId_{DefaultDeviceId};
    std::vector<Sent> sent_;
};

}  // namespace DeraZezuDOR
