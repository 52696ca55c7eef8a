#pragma once
// A stand-in for the GameAnalytics library: initialisation and progression events, written by an
// AnalyticsLog (analytics/gameanalytics.jsonl in a session's data directory) once initialised.

#include <optional>
#include <string_view>

#include "sdk/analytics/AnalyticsLog.h"

namespace sdk {

enum class ProgressionStatus { Start, Complete, Fail };

class GameAnalytics {
public:
    static GameAnalytics& Instance();

    AnalyticsLog& Log() { return log_; }
    void Initialize() { initialized_ = true; }
    bool Initialized() const { return initialized_; }
    // Dropped before Initialize(), as the library drops it.
    void NewProgressionEvent(ProgressionStatus status, std::string_view progression,
                             std::optional<int> score);

private:
    AnalyticsLog log_;
    bool initialized_ = false;
};

}  // namespace sdk
