/*
 * Fills a login record with what the device can tell and turns a record into nested JSON text.
 * ForThisDevice leaves the account tokens and the name absent for a caller to set later, and
 * ToJson reads the fields at the moment of the call, so values set in between are included.
 */
#include "game/services/MSGLoginBody.h"

#include <nlohmann/json.hpp>

#include "game/services/PhoneInfo.h"
#include "game/services/SDKConfig.h"

namespace DeraZezuDOR {

namespace {

// Empty and absent stay distinct: an empty string is written as "", and only nullopt becomes null.
nlohmann::ordered_json Text(const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

MSGLoginBody MSGLoginBody::ForThisDevice() {
    MSGLoginBody b;
    MSGCommonParam& c = b.commonParam;
    c.appId = std::string(game::SDKConfig::APP_NAME);
    c.appVersion = PhoneInfo::GetAppVersion();
    c.platform = PhoneInfo::GetPlatform();
    c.country = PhoneInfo::GetCountry();
    c.language = PhoneInfo::GetLanguage();
    // Set to empty rather than left absent, so the key is written as "" and not null.
    c.requestId = "";
    c.deviceId = PhoneInfo::GetDeviceId();
    c.accessType = PhoneInfo::GetAccessType();
    c.phone = PhoneInfo::GetPhone();
    c.system = PhoneInfo::GetSystem();
    c.appsflyer = "";
    c.pushToken = "";
    b.deviceId = c.deviceId;
    return b;
}

std::string MSGLoginBody::ToJson() const {
    const MSGCommonParam& c = commonParam;
    // ordered_json keeps insertion order, where the plain json type would sort the keys by name,
    // so the order of these assignments is the order sent.
    nlohmann::ordered_json p;
    p["uid"] = c.uid;
    p["appId"] = Text(c.appId);
    p["appVersion"] = Text(c.appVersion);
    p["platform"] = Text(c.platform);
    p["country"] = Text(c.country);
    p["language"] = Text(c.language);
    p["requestId"] = Text(c.requestId);
    p["deviceId"] = Text(c.deviceId);
    p["accessType"] = Text(c.accessType);
    p["phone"] = Text(c.phone);
    p["system"] = Text(c.system);
    p["accessToken"] = Text(c.accessToken);
    p["appsflyer"] = Text(c.appsflyer);
    p["pushToken"] = Text(c.pushToken);
    nlohmann::ordered_json j;
    j["commonParam"] = std::move(p);
    j["deviceId"] = Text(deviceId);
    j["googleToken"] = Text(googleToken);
    j["facebookToken"] = Text(facebookToken);
    j["name"] = Text(name);
    return j.dump();
}

}  // namespace DeraZezuDOR
