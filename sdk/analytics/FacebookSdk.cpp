#include "sdk/analytics/FacebookSdk.h"

#include "engine/core/Runtime.h"

namespace sdk {

FacebookSdk& FacebookSdk::Instance() {
    return engine::Runtime::Current().Get<FacebookSdk>();
}

FacebookSdk::FacebookSdk() : FacebookSdk(engine::Runtime::Current()) {}

FacebookSdk::FacebookSdk(engine::Runtime& runtime) {
    runtime.AddFramePoll([this] { Poll(); });
}

void FacebookSdk::Poll() {
    if (due_.empty()) return;
    delivering_.swap(due_);
    for (Call& call : delivering_)
        if (call) call();
    delivering_.clear();
}

void FacebookSdk::Init(Call onInitComplete, VisibilityCall /*onHideUnity*/) {
    if (started_) return;
    started_ = true;
    calls_.push_back("init");
    due_.push_back([this, done = std::move(onInitComplete)] {
        initialized_ = settings_.initSucceeds;
        if (done) done();
    });
}

void FacebookSdk::ActivateApp() {
    calls_.push_back("activateApp");
    if (initialized_) log_.Write(kActivateAppEvent, nlohmann::ordered_json::object());
}

void FacebookSdk::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                              const nlohmann::ordered_json& parameters) {
    if (!initialized_) {
        ++droppedBeforeInit_;
        return;
    }
    nlohmann::ordered_json p = parameters.is_object() ? parameters : nlohmann::ordered_json::object();
    if (valueToSum) p["_valueToSum"] = *valueToSum;
    log_.Write(name, p);
}

void FacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCall callback) {
    std::string call = "login:";
    for (size_t i = 0; i < permissions.size(); ++i) call += (i ? "," : "") + permissions[i];
    calls_.push_back(call);
    due_.push_back([this, callback = std::move(callback)] {
        FacebookLoginResult result;
        if (initialized_ && settings_.loginSucceeds)
            loggedIn_ = true;
        else
            result.cancelled = true;
        if (callback) callback(result);
    });
}

void FacebookSdk::LogOut() {
    calls_.push_back("logout");
    loggedIn_ = false;
}

}  // namespace sdk
