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

namespace {
// Room for the record's text and its event type, so that an event allocates nothing: the record
// with an impression's text is about 900 bytes.
constexpr size_t kRecordRoom = 2048;
constexpr size_t kEventTypeRoom = 64;
constexpr size_t kAdsDataRoom = 1024;
}  // namespace

void MorvoEventCall::Init() {
    morvoEvent = MorvoEvent::ForThisDevice();
    morvoEvent.event_type.reserve(kEventTypeRoom);
    record_.reserve(kRecordRoom);
    spareAdsData_.reserve(kAdsDataRoom);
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
    // The ad data's text moves between the record and the spare, so its room is kept either way.
    if (adsData) {
        if (!morvoEvent.ads_data) morvoEvent.ads_data.emplace(std::move(spareAdsData_));
        morvoEvent.ads_data->assign(*adsData);
    } else if (morvoEvent.ads_data) {
        spareAdsData_ = std::move(*morvoEvent.ads_data);
        morvoEvent.ads_data.reset();
    }
    if (!log) return;
    morvoEvent.timestamp = game::GameUtils::NowTimeStamp_MillSeconds();
    record_.clear();
    morvoEvent.AppendJson(record_);
    HTTPClient::GetInstance().EventPost(record_);
}

}  // namespace DeraZezuDOR
