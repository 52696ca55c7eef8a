#pragma once
// A stand-in for Firebase messaging on a desktop: the push token and incoming push messages.
//
// Token: made when the game first registers for it and kept in the data directory (file
// "push_token"), so an installation keeps its token from run to run, the way a phone does;
// RenewToken() makes a new one, as the service does now and then. A memory-only run keeps its
// token in memory.
//
// Messages come from two places: Deliver() (the scenario command `push TITLE|BODY`), and files
// dropped into the inbox/ folder of the data directory, looked at once a second of game time. An
// inbox file holds one JSON object {"title": text, "body": text, "data": {text: text}}, every key
// optional (a title or body makes the notification part); it is read once and removed. A file that
// is not such an object (or is larger than 64 KiB) is moved to inbox/damaged/ with one log line.
// Names starting with '.' are left alone, so a writer can drop a file by renaming it into place.
//
// Token and messages reach the listeners at the frame's delivery point, never inside a call.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Runtime;
}

namespace sdk {

struct FirebaseNotification {
    std::string title;
    std::string body;
};

struct FirebaseMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
    std::optional<FirebaseNotification> notification;
};

class FirebaseMessaging {
public:
    using TokenCall = std::function<void(const std::string& token)>;
    using MessageCall = std::function<void(const FirebaseMessage&)>;

    static constexpr double kInboxPeriodSeconds = 1.0;
    static constexpr size_t kMaxInboxFileBytes = 64 * 1024;
    static constexpr size_t kMaxWaitingMessages = 100;  // before anyone listens; the oldest go first

    static FirebaseMessaging& Instance();
    FirebaseMessaging();
    explicit FirebaseMessaging(engine::Runtime& runtime);
    FirebaseMessaging(const FirebaseMessaging&) = delete;
    FirebaseMessaging& operator=(const FirebaseMessaging&) = delete;

    // The folder that keeps the token and holds inbox/; empty: nothing on disk.
    void SetDataDirectory(std::string dir);

    // Registering for tokens starts messaging: the token arrives at the next delivery point.
    void SetTokenReceived(TokenCall call);
    void SetMessageReceived(MessageCall call);
    // The current token; empty before messaging starts.
    const std::string& Token() const { return token_; }
    // A new token, kept and handed to the listener at the next delivery point.
    void RenewToken();

    // A message from the service, delivered at the next delivery point.
    void Deliver(FirebaseMessage message);
    // "TITLE|BODY": a message with that notification part; false when there is no '|'.
    static std::optional<FirebaseMessage> FromTitleBody(std::string_view text);
    // One inbox file's text as a message; empty when it is not one.
    static std::optional<FirebaseMessage> FromJson(std::string_view text);

    void SubscribeAsync(std::string_view topic);
    void UnsubscribeAsync(std::string_view topic);
    void RequestPermissionAsync();

    // "subscribe:TOPIC", "unsubscribe:TOPIC", "requestPermission", in order.
    const std::vector<std::string>& Calls() const { return calls_; }
    std::int64_t MessagesDelivered() const { return delivered_; }
    std::int64_t MessagesDropped() const { return dropped_; }
    std::int64_t InboxFilesRefused() const { return refused_; }

private:
    void Poll();
    void ScanInbox();
    void MakeToken(bool renew);

    engine::Runtime& runtime_;
    std::string dataDir_;
    std::string token_;
    TokenCall onToken_;
    MessageCall onMessage_;
    bool tokenDue_ = false;
    std::deque<FirebaseMessage> waiting_;
    double nextScan_ = 0;
    int serial_ = 0;
    std::vector<std::string> calls_;
    std::int64_t delivered_ = 0, dropped_ = 0, refused_ = 0;
};

}  // namespace sdk
