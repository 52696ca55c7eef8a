#pragma once
// A stand-in for the Firebase app and analytics libraries: the dependency check, collection on or
// off, and events with one text parameter, written by an AnalyticsLog (analytics/firebase.jsonl
// in a session's data directory). The check's answer arrives at the frame's delivery point after
// the call, never inside it.

#include <functional>
#include <string>
#include <string_view>

#include "sdk/analytics/AnalyticsLog.h"

namespace engine {
class Runtime;
}

namespace sdk {

enum class FirebaseDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};

const char* DependencyStatusName(FirebaseDependencyStatus status);

class FirebaseApp {
public:
    using StatusCall = std::function<void(FirebaseDependencyStatus)>;

    static FirebaseApp& Instance();
    FirebaseApp();
    explicit FirebaseApp(engine::Runtime& runtime);
    FirebaseApp(const FirebaseApp&) = delete;
    FirebaseApp& operator=(const FirebaseApp&) = delete;

    // What the dependency check finds (Available unless a test or a setting says otherwise).
    void SetDependencyStatus(FirebaseDependencyStatus status) { status_ = status; }
    AnalyticsLog& Log() { return log_; }

    void CheckAndFixDependenciesAsync(StatusCall then);
    void SetAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
    bool CollectionEnabled() const { return collecting_; }
    // Written while collection is on; dropped otherwise, as the library drops it.
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue);

private:
    void Poll();

    FirebaseDependencyStatus status_ = FirebaseDependencyStatus::Available;
    AnalyticsLog log_;
    bool collecting_ = false;
    std::vector<std::function<void()>> due_, delivering_;
};

}  // namespace sdk
