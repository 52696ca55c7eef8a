#pragma once
// Firebase: its start, analytics events, the push token and push messages, topic subscriptions.
//
// Analytics events raised before Firebase has started are held back (HeldEvents) and delivered in
// order by the start; after that each goes out at once, named after the event, with one parameter
// also named after the event and holding its content. A start whose dependency check fails logs
// one error line and leaves Firebase unstarted for the run (events stay held, within the bound).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/HeldEvents.h"
#include "sdk/firebase/FirebaseApp.h"

namespace sdk {
struct FirebaseMessage;
}

namespace DeraZezuDOR {

class FirebaseSDK {
public:
    using Call = std::function<void()>;
    using TokenCall = std::function<void(const std::string& token)>;
    using MessageCall = std::function<void(const sdk::FirebaseMessage& message)>;

    static FirebaseSDK& GetInstance();

    // Asks Firebase to check its dependencies and starts when they are available.
    void Init();
    bool IsInitialize() const { return isInitSucceed; }
    // Throws nlohmann::json::exception on text that is not UTF-8, held or not.
    void LogEvent(std::string_view eventType, std::string_view parameterValue);

    // Keeps the first list given (later ones are ignored) and subscribes to it once started.
    void Subscribe(const std::optional<std::vector<std::string>>& topicDatas);
    void UnSubscribe(std::string_view unSubTopic);

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const sdk::FirebaseMessage& message);

    sdk::FirebaseDependencyStatus FirebaseStatus = sdk::FirebaseDependencyStatus::UnavailableOther;
    bool isInitSucceed = false;
    std::optional<std::vector<std::string>> topicLists;
    Call FirebaseInitSuccess;
    TokenCall OnReceivedToken;
    MessageCall OnReceivedMsg;
    HeldEvents held;

private:
    void OnDependencies(sdk::FirebaseDependencyStatus status);
    void StartSteps();
};

}  // namespace DeraZezuDOR
