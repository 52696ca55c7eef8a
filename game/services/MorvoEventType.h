#pragma once
// The event types the game reports to the maker's event server by name.

#include <string_view>

namespace DeraZezuDOR {

struct MorvoEventType {
    static constexpr std::string_view AD_Event = "ad_revenue";  // one per ad impression, with its data
    static constexpr std::string_view APP_Open = "session";     // defined, never sent
    static constexpr std::string_view VideoClosed_Complete = "VideoClosed_Complete";
    static constexpr std::string_view VideoClosed_NotComplete = "VideoClosed_Not_Complete";
    static constexpr std::string_view APP_OPEN_DAY_TWO = "app_open_2";
    static constexpr std::string_view APP_OPEN_DAY_THREE = "app_open_3";
    static constexpr std::string_view APP_OPEN_DAY_SEVEN = "app_open_7";
    static constexpr std::string_view LEVEL_COMPLETE_EVERY_TEN_TIMES = "complete_";  // defined, never sent
    static constexpr std::string_view AD_REVENUE = "ad_revenue_";  // prefix of the revenue milestones
};

}  // namespace DeraZezuDOR
