#pragma once
// The event record sent to the maker's event server: who the device and player are, and the event.
// Serialised as one JSON object with the keys in the order of the fields below; texts as strings,
// time stamps as whole numbers, ads_data as a string (the impression's JSON text) or null.

#include <cstdint>
#include <optional>
#include <string>

namespace DeraZezuDOR {

struct MorvoEvent {
    static constexpr const char* kDefaultDeviceId = "defult_device_id";

    std::string uid;
    std::string uname;
    std::string email;
    std::string fb_id;
    std::string device_id = kDefaultDeviceId;
    std::string android_id;
    std::string device_type;
    std::string platform;
    std::string os_version;
    std::string app_version;
    std::string app_name;
    std::string game_id;
    std::string store_id;
    std::string country;
    std::string language;
    std::int64_t user_create_ts = 0;
    std::int64_t last_login_ts = 0;
    std::string ip;
    std::string network;
    std::string event_type;
    std::int64_t timestamp = 0;
    std::string conversion;
    std::optional<std::string> ads_data;

    // A record with the device's values, read now (they are not refreshed later).
    static MorvoEvent ForThisDevice();
    // Throws nlohmann::json::exception on text that is not UTF-8.
    std::string ToJson() const;
    // The same text appended to out (a kept string: once it has room, nothing is allocated).
    void AppendJson(std::string& out) const;
};

}  // namespace DeraZezuDOR
