#pragma once
// The installation's login record for the maker's account-login server, and its common
// parameters. Serialised as nested JSON objects with the keys in the order of the fields below;
// an absent text is null.

#include <cstdint>
#include <optional>
#include <string>

namespace DeraZezuDOR {

struct MSGCommonParam {
    std::int32_t uid = 0;
    std::optional<std::string> appId;
    std::optional<std::string> appVersion;
    std::optional<std::string> platform;
    std::optional<std::string> country;
    std::optional<std::string> language;
    std::optional<std::string> requestId;
    std::optional<std::string> deviceId;
    std::optional<std::string> accessType;
    std::optional<std::string> phone;
    std::optional<std::string> system;
    std::optional<std::string> accessToken;
    std::optional<std::string> appsflyer;
    std::optional<std::string> pushToken;
};

struct MSGLoginBody {
    MSGCommonParam commonParam;
    std::optional<std::string> deviceId;
    std::optional<std::string> googleToken;
    std::optional<std::string> facebookToken;
    std::optional<std::string> name;

    // A record with the device's values, read now; no account, push token or attribution yet.
    static MSGLoginBody ForThisDevice();
    // Throws nlohmann::json::exception on text that is not UTF-8.
    std::string ToJson() const;
};

}  // namespace DeraZezuDOR
