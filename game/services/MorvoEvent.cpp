/*
 * Takes a snapshot of the device into an event record and writes a record as one flat JSON object.
 * ToJson goes through AppendJson, so a single field list serves both and their texts cannot drift
 * apart.
 */
#include "game/services/MorvoEvent.h"

#include "game/services/PhoneInfo.h"
#include "game/services/SDKConfig.h"
#include "sdk/analytics/JsonWriter.h"

namespace DeraZezuDOR {

MorvoEvent MorvoEvent::ForThisDevice() {
    MorvoEvent e;
    // Fields not set here keep their defaults; device_id in particular stays at kDefaultDeviceId
    // until a caller replaces it.
    e.android_id = PhoneInfo::GetAndroidId();
    e.device_type = PhoneInfo::GetPhone();
    e.platform = PhoneInfo::GetPlatform();
    e.os_version = PhoneInfo::GetSystem();
    e.app_version = PhoneInfo::GetAppVersion();
    e.app_name = game::SDKConfig::APP_NAME;
    e.store_id = PhoneInfo::GetAppPackageId();
    e.country = PhoneInfo::GetCountry();
    e.language = PhoneInfo::GetLanguage();
    e.network = PhoneInfo::GetAccessType();
    return e;
}

std::string MorvoEvent::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

// Adds to the end of out without clearing it, so a caller that reuses its string must clear it
// first, as MorvoEventCall::UpdateEvent does.
void MorvoEvent::AppendJson(std::string& out) const {
    sdk::JsonWriter j(out);
    j.BeginObject();
    j.Field("uid", uid);
    j.Field("uname", uname);
    j.Field("email", email);
    j.Field("fb_id", fb_id);
    j.Field("device_id", device_id);
    j.Field("android_id", android_id);
    j.Field("device_type", device_type);
    j.Field("platform", platform);
    j.Field("os_version", os_version);
    j.Field("app_version", app_version);
    j.Field("app_name", app_name);
    j.Field("game_id", game_id);
    j.Field("store_id", store_id);
    j.Field("country", country);
    j.Field("language", language);
    j.Field("user_create_ts", user_create_ts);
    j.Field("last_login_ts", last_login_ts);
    j.Field("ip", ip);
    j.Field("network", network);
    j.Field("event_type", event_type);
    j.Field("timestamp", timestamp);
    j.Field("conversion", conversion);
    j.Field("ads_data", ads_data);
    j.EndObject();
}

}  // namespace DeraZezuDOR
