/*
 * Answers the dependency check and writes analytics events. A check only queues a closure, and the
 * poll that the constructor registers with the runtime runs it later, so a callback never runs
 * inside the call that asked. Events skip the queue and go straight to the log, but only while
 * collection is on, and it starts switched off.
 */
#include "sdk/firebase/FirebaseApp.h"

#include "engine/core/Runtime.h"

namespace sdk {

const char* DependencyStatusName(FirebaseDependencyStatus status) {
    switch (status) {
        case FirebaseDependencyStatus::Available:
            return "Available";
        case FirebaseDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case FirebaseDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case FirebaseDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case FirebaseDependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case FirebaseDependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case FirebaseDependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case FirebaseDependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

FirebaseApp& FirebaseApp::Instance() {
    return engine::Runtime::Current().Get<FirebaseApp>();
}

FirebaseApp::FirebaseApp() : FirebaseApp(engine::Runtime::Current()) {}

FirebaseApp::FirebaseApp(engine::Runtime& runtime) {
    // The closure keeps a bare this, so the object must stay alive for as long as the runtime
    // polls.
    runtime.AddFramePoll([this] { Poll(); });
}

void FirebaseApp::Poll() {
    if (due_.empty()) return;
    // Swapping first lets a callback ask for another check: that one lands in due_, not in the
    // vector being walked, and is answered at the next poll.
    delivering_.swap(due_);
    for (auto& call : delivering_) call();
    delivering_.clear();
}

void FirebaseApp::CheckAndFixDependenciesAsync(StatusCall then) {
    due_.push_back([this, then = std::move(then)] {
        // status_ is read when the poll runs, so a status set between the call and the poll is the
        // one reported.
        if (then) then(status_);
    });
}

void FirebaseApp::LogEvent(std::string_view name, std::string_view parameterName,
                           std::string_view parameterValue) {
    if (!collecting_) return;
    log_.Write(name, [&](JsonWriter& p) { p.Field(parameterName, parameterValue); });
}

}  // namespace sdk
