/*
 * Imitates the Facebook library inside the process: requests change a little state, leave a trace
 * in calls_, and write events as lines of log_. Init and login queue closures in due_, which the
 * runtime's frame poll runs in the order they were queued. Events are written during the call
 * itself, but they need initialized_, which is set when the queued init closure runs, so an event
 * logged between Init and that delivery is dropped.
 */
#include "sdk/analytics/FacebookSdk.h"

#include "engine/core/Runtime.h"

namespace sdk {

namespace {
constexpr std::string_view kValueToSum = "_valueToSum";
}

FacebookSdk& FacebookSdk::Instance() {
    return engine::Runtime::Current().Get<FacebookSdk>();
}

FacebookSdk::FacebookSdk() : FacebookSdk(engine::Runtime::Current()) {}

FacebookSdk::FacebookSdk(engine::Runtime& runtime) {
    // The poll captures this object's address, so the object has to stay in place for as long as
    // the runtime polls it.
    runtime.AddFramePoll([this] { Poll(); });
}

void FacebookSdk::Poll() {
    if (due_.empty()) return;
    // Swapping first lets a completion call Init or a login safely: the new entry lands in due_,
    // not in the vector being walked, and waits for the next poll.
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
        // Settings are read at delivery, so a Configure made after Init but before the poll still
        // counts. The callback runs after a failed start too, and the caller has to ask
        // IsInitialized().
        initialized_ = settings_.initSucceeds;
        if (done) done();
    });
}

void FacebookSdk::ActivateApp() {
    calls_.push_back("activateApp");
    // An activation before initialisation stays in calls_ but is not added to droppedBeforeInit_.
    if (initialized_) log_.Write(kActivateAppEvent, [](JsonWriter&) {});
}

void FacebookSdk::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                              std::initializer_list<FacebookParameter> parameters) {
    if (!initialized_) {
        ++droppedBeforeInit_;
        return;
    }
    log_.Write(name, [&](JsonWriter& p) {
        bool summed = false;
        for (const FacebookParameter& parameter : parameters) {
            // A parameter of the same name gives its place to the value to sum.
            if (valueToSum && parameter.name == kValueToSum) {
                // Widening the float keeps its exact value, so 0.1f is written as
                // 0.10000000149011612.
                p.Field(kValueToSum, static_cast<double>(*valueToSum));
                summed = true;
                continue;
            }
            if (parameter.isNumber)
                p.Field(parameter.name, parameter.number);
            else
                p.Field(parameter.name, parameter.text);
        }
        if (valueToSum && !summed) p.Field(kValueToSum, static_cast<double>(*valueToSum));
    });
}

void FacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCall callback) {
    std::string call = "login:";
    for (size_t i = 0; i < permissions.size(); ++i) call += (i ? "," : "") + permissions[i];
    calls_.push_back(call);
    // A login queued in the same frame as Init runs after it and sees its result. A refused login
    // reports cancelled and leaves loggedIn_ as it was.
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
