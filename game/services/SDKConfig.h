#pragma once
// Product-level identifiers of the online services.

#include <string_view>

namespace game {

struct SDKConfig {
    static constexpr std::string_view APP_NAME = "quorbital";
    static constexpr std::string_view PLAYFAB_TITLEID = "9C2B4";
    static constexpr std::string_view IRONSOURCE = "a4c0b92f7";
    static constexpr std::string_view APP_VERSION = "1.0.0";
};

}  // namespace game
