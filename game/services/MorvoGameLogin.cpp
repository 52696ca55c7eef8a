/*
 * Keeps one login record and posts it once three values that arrive separately, in any order, are
 * present. Each setter stores its value and runs Check, which serialises the record and hands the
 * text to HTTPClient through StartPost.
 */
#include "game/services/MorvoGameLogin.h"

#include "engine/core/Runtime.h"
#include "game/services/HTTPClient.h"

namespace DeraZezuDOR {

namespace {

// Absent and empty count alike, because a fresh record has "" for the push token and attribution
// but no name at all.
bool NonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

MorvoGameLogin& MorvoGameLogin::GetInstance() {
    return engine::Runtime::Current().Get<MorvoGameLogin>();
}

MorvoGameLogin::MorvoGameLogin() {
    Init();
}

void MorvoGameLogin::Init() {
    // Replaces the whole record, so values from earlier setter calls are lost and must be set
    // again.
    loginBody = MSGLoginBody::ForThisDevice();
}

void MorvoGameLogin::SetPushToken(std::string_view token) {
    loginBody.commonParam.pushToken = std::string(token);
    Check();
}

void MorvoGameLogin::SetAppConversion(std::string_view attribution) {
    loginBody.commonParam.appsflyer = std::string(attribution);
    Check();
}

void MorvoGameLogin::SetPlayFabId(std::string_view id) {
    loginBody.name = std::string(id);
    Check();
}

void MorvoGameLogin::Check() {
    if (!NonEmpty(loginBody.commonParam.pushToken) || !NonEmpty(loginBody.commonParam.appsflyer) ||
        !NonEmpty(loginBody.name))
        return;
    std::string text;
    try {
        text = loginBody.ToJson();
    } catch (...) {
        return;  // text that is not UTF-8 cannot be sent; the next setter tries again
    }
    StartPost(std::move(text));
}

void MorvoGameLogin::StartPost(std::string postData) {
    HTTPClient::GetInstance().LoginPost(std::move(postData), nullptr, true);
}

}  // namespace DeraZezuDOR
