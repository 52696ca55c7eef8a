#include "game/services/MorvoEvent.h"

#include <nlohmann/json.hpp>

#include "game/services/PhoneInfo.h"
#include "game/services/SDKConfig.h"

namespace DeraZezuDOR {

MorvoEvent MorvoEvent::ForThisDevice() {
    MorvoEvent e;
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
    nlohmann::ordered_json j;
    j["uid"] = uid;
    j["uname"] = uname;
    j["email"] = email;
    j["fb_id"] = fb_id;
    j["device_id"] = device_id;
    j["android_id"] = android_id;
    j["device_type"] = device_type;
    j["platform"] = platform;
    j["os_version"] = os_version;
    j["app_version"] = app_version;
    j["app_name"] = app_name;
    j["game_id"] = game_id;
    j["store_id"] = store_id;
    j["country"] = country;
    j["language"] = language;
    j["user_create_ts"] = user_create_ts;
    j["last_login_ts"] = last_login_ts;
    j["ip"] = ip;
    j["network"] = network;
    j["event_type"] = event_type;
    j["timestamp"] = timestamp;
    j["conversion"] = conversion;
    j["ads_data"] = ads_data ? nlohmann::ordered_json(*ads_data) : nlohmann::ordered_json(nullptr);
    return j.dump();
}

}  // namespace DeraZezuDOR
