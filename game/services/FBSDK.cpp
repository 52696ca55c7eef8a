#include "game/services/FBSDK.h"

#include "engine/core/Runtime.h"
#include "sdk/analytics/AnalyticsLog.h"
#include "sdk/analytics/FacebookSdk.h"

namespace DeraZezuDOR {

FBSDK& FBSDK::GetInstance() {
    return engine::Runtime::Current().Get<FBSDK>();
}

void FBSDK::Init() {
    sdk::FacebookSdk::Instance().Init([] { GetInstance().OnFBInitComplete(); }, [](bool) {});
}

bool FBSDK::Started() const {
    return sdk::FacebookSdk::Instance().IsInitialized();
}

void FBSDK::LogAppEvent(std::string_view eventType, std::string_view content) {
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Instance();
    if (!facebook.IsInitialized()) {
        sdk::AnalyticsLog::CheckText(eventType);
        sdk::AnalyticsLog::CheckText(content);
        held.Hold(eventType, content);
        return;
    }
    facebook.LogAppEvent(eventType, std::nullopt, {{ParamDescription, content}});
}

void FBSDK::OnFBInitComplete() {
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Instance();
    if (!facebook.IsInitialized()) return;  // events keep being held back
    facebook.ActivateApp();
    if (FBInitSuccess) FBInitSuccess();
    // Taken out first: an event a listener raises from here on goes straight out, after these.
    HeldEvents pending = std::move(held);
    held = HeldEvents{};
    held.dropped = pending.dropped;
    for (size_t i = 0; i < pending.Size(); ++i) {
        try {
            LogAppEvent(pending.EventContentID[i], pending.EventDescription[i]);
        } catch (...) {
            // Checked when held; a failure here loses only this event.
        }
    }
}

void FBSDK::FBLogin() {
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Instance();
    if (!facebook.IsInitialized() || HasLogin) return;
    facebook.LogInWithReadPermissions(
        {"public_profile", "email", "user_friends"},
        [](const sdk::FacebookLoginResult& r) { GetInstance().LoginCalllBack(r); });
}

void FBSDK::FBLogOut() {
    sdk::FacebookSdk::Instance().LogOut();
}

void FBSDK::LoginCalllBack(const sdk::FacebookLoginResult& /*result*/) {
    sdk::FacebookSdk& facebook = sdk::FacebookSdk::Instance();
    if (facebook.IsLoggedIn()) {
        if (FBLoginSuccess) FBLoginSuccess(facebook.AccessTokenText());
        HasLogin = true;
        return;
    }
    // An error, a cancellation and an empty answer are alike: neither shown nor logged.
    if (FBLoginFailed) FBLoginFailed();
}

}  // namespace DeraZezuDOR
