#pragma once
// A stand-in for the Facebook client library as far as the game uses it: initialisation, app
// activation, app events and the read-permission login. Events are written by an AnalyticsLog
// (analytics/facebook.jsonl in a session's data directory). Completions (initialisation, login)
// run at the frame's delivery point after the call, as the library's would, never inside it.
//
// On a desktop there is no Facebook account, so a login ends without a logged-in user unless a
// test says otherwise.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/analytics/AnalyticsLog.h"

namespace engine {
class Runtime;
}

namespace sdk {

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // empty when there was none
};

// One parameter of an app event: a text or a whole number.
struct FacebookParameter {
    FacebookParameter(std::string_view name, std::string_view text) : name(name), text(text) {}
    FacebookParameter(std::string_view name, std::int64_t number)
        : name(name), number(number), isNumber(true) {}

    std::string_view name;
    std::string_view text;
    std::int64_t number = 0;
    bool isNumber = false;
};

struct FacebookSettings {
    bool initSucceeds = true;    // the library reports itself initialised
    bool loginSucceeds = false;  // a login ends with a logged-in user
    std::string accessToken = "desktop-facebook-token";
};

class FacebookSdk {
public:
    using Call = std::function<void()>;
    using VisibilityCall = std::function<void(bool shown)>;
    using LoginCall = std::function<void(const FacebookLoginResult&)>;

    static constexpr std::string_view kActivateAppEvent = "fb_mobile_activate_app";

    static FacebookSdk& Instance();
    FacebookSdk();
    explicit FacebookSdk(engine::Runtime& runtime);
    FacebookSdk(const FacebookSdk&) = delete;
    FacebookSdk& operator=(const FacebookSdk&) = delete;

    void Configure(FacebookSettings settings) { settings_ = std::move(settings); }
    AnalyticsLog& Log() { return log_; }

    // Starts the library; onInitComplete runs at the next delivery point. A second call does nothing.
    void Init(Call onInitComplete, VisibilityCall onHideUnity);
    bool IsInitialized() const { return initialized_; }
    void ActivateApp();
    // Writes the event, when initialised (an event before that is dropped, as the library drops it).
    // The parameters keep their order (their names differ); a value to sum is the number
    // "_valueToSum", after them.
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                     std::initializer_list<FacebookParameter> parameters);

    void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCall callback);
    bool IsLoggedIn() const { return loggedIn_; }
    // The current access token's text; empty when nobody is logged in.
    std::string AccessTokenText() const { return loggedIn_ ? settings_.accessToken : std::string(); }
    void LogOut();

    // What was asked of the library besides events: "init", "activateApp", "login:PERM,PERM", "logout".
    const std::vector<std::string>& Calls() const { return calls_; }
    std::int64_t DroppedBeforeInit() const { return droppedBeforeInit_; }

private:
    void Poll();

    FacebookSettings settings_;
    AnalyticsLog log_;
    bool started_ = false;
    bool initialized_ = false;
    bool loggedIn_ = false;
    std::vector<Call> due_;  // completions for the next delivery point
    std::vector<Call> delivering_;
    std::vector<std::string> calls_;
    std::int64_t droppedBeforeInit_ = 0;
};

}  // namespace sdk
