#pragma once
// GameAnalytics progression events. The game's start does not call Init(), so the wrapper stays
// disabled and drops its events.

#include <string_view>

namespace DeraZezuDOR {

class AnalyticsGameSDK {
public:
    static AnalyticsGameSDK& GetInstance();

    // Starts GameAnalytics and enables the wrapper.
    void Init();
    void NewProgressionEvent_Start(std::string_view describe);
    // A negative score is a failure, sent without the score.
    void NewProgressionEvent_Complete(std::string_view describe, int score);
    bool IsEnable() const { return enable; }

    bool enable = false;
};

}  // namespace DeraZezuDOR
