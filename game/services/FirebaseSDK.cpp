/*
 * Starts Firebase and routes events, topics, push tokens and messages. Init asks for a dependency
 * check, whose answer reaches OnDependencies and, if good, StartSteps. Until isInitSucceed is set
 * there, LogEvent queues events and Subscribe only remembers its topics; StartSteps then works off
 * both.
 */
#include "game/services/FirebaseSDK.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/services/MorvoGameLogin.h"
#include "game/services/NotificationManager.h"
#include "sdk/analytics/AnalyticsLog.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace DeraZezuDOR {

FirebaseSDK& FirebaseSDK::GetInstance() {
    return engine::Runtime::Current().Get<FirebaseSDK>();
}

void FirebaseSDK::Init() {
    sdk::FirebaseApp::Instance().CheckAndFixDependenciesAsync(
        [](sdk::FirebaseDependencyStatus status) { GetInstance().OnDependencies(status); });
}

void FirebaseSDK::OnDependencies(sdk::FirebaseDependencyStatus status) {
    FirebaseStatus = status;
    if (status != sdk::FirebaseDependencyStatus::Available) {
        engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                           sdk::DependencyStatusName(status));
        return;
    }
    StartSteps();
}

void FirebaseSDK::StartSteps() {
    // A repeated Init ends here, so topics are not subscribed and listeners not told a second
    // time.
    if (isInitSucceed) return;
    // Must come before the steps below: Subscribe and LogEvent test this flag, and with it unset
    // the replay would put each event back into the queue.
    isInitSucceed = true;
    sdk::FirebaseApp::Instance().SetAnalyticsCollectionEnabled(true);
    sdk::FirebaseMessaging& messaging = sdk::FirebaseMessaging::Instance();
    messaging.SetTokenReceived([](const std::string& token) { GetInstance().OnTokenReceived(token); });
    messaging.SetMessageReceived([](const sdk::FirebaseMessage& m) { GetInstance().OnMessageReceived(m); });
    // Passing the stored list picks up topics given before the start; with none stored the call
    // does nothing.
    Subscribe(topicLists);
    HeldEvents pending = std::move(held);
    held = HeldEvents{};
    // The count of dropped events carries over to the fresh queue.
    held.dropped = pending.dropped;
    for (size_t i = 0; i < pending.Size(); ++i) {
        try {
            LogEvent(pending.EventContentID[i], pending.EventDescription[i]);
        } catch (...) {
            // Checked when held; a failure here loses only this event.
        }
    }
    messaging.RequestPermissionAsync();
    if (FirebaseInitSuccess) FirebaseInitSuccess();
}

void FirebaseSDK::LogEvent(std::string_view eventType, std::string_view parameterValue) {
    if (!isInitSucceed) {
        sdk::AnalyticsLog::CheckText(eventType);
        sdk::AnalyticsLog::CheckText(parameterValue);
        held.Hold(eventType, parameterValue);
        return;
    }
    sdk::FirebaseApp::Instance().LogEvent(eventType, eventType, parameterValue);
}

void FirebaseSDK::Subscribe(const std::optional<std::vector<std::string>>& topicDatas) {
    if (!topicLists) {
        if (!topicDatas) return;
        topicLists = topicDatas;
    }
    if (!isInitSucceed) return;
    // Uses the stored list, not the argument: after {"a"}, a call with {"b"} subscribes to "a"
    // again.
    for (const std::string& topic : *topicLists) sdk::FirebaseMessaging::Instance().SubscribeAsync(topic);
}

void FirebaseSDK::UnSubscribe(std::string_view unSubTopic) {
    sdk::FirebaseMessaging::Instance().UnsubscribeAsync(unSubTopic);
}

void FirebaseSDK::OnTokenReceived(const std::string& token) {
    MorvoGameLogin::GetInstance().SetPushToken(token);
    if (OnReceivedToken) OnReceivedToken(token);
}

void FirebaseSDK::OnMessageReceived(const sdk::FirebaseMessage& message) {
    if (OnReceivedMsg) OnReceivedMsg(message);
    // A message without a notification part reaches only the listener.
    if (message.notification)
        NotificationManager::GetInstance().SetNormalNotificationHasBG(message.notification->title,
                                                                      message.notification->body, 0);
}

}  // namespace DeraZezuDOR
