#pragma once
// What the browser says about the device. The identifier is a random 128-bit number made once per
// browser profile and kept in the page's local storage (no hardware id exists in a page); the
// locale comes from the browser's language, the network from its online flag.

#include <string>

#include "sdk/device/DeviceBridge.h"

namespace quorbital::web {

class WebDeviceBridge final : public sdk::DeviceBridge {
public:
    std::string DeviceId() override;
    std::string Model() override { return "Browser"; }
    std::string System() override;
    std::string Locale() override;
    bool NetworkUp() override;
    bool MobileNetwork() override { return false; }

private:
    std::string deviceId_;
};

}  // namespace quorbital::web
