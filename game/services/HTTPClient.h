#pragma once
// Posts JSON text to the maker's two servers (and any address) over the engine's non-blocking
// HTTP client: POST, "Content-Type: application/json" (also when the body is enciphered), a
// 10-second limit. Posts are fire-and-forget; the optional callback hears (success, text): on an
// HTTP status of 400 or more or a network failure (false, why), otherwise (true, the answer,
// deciphered when the post was). An enciphered post whose answer does not decipher ends without
// calling back.
//
// The hosts are settings ("loginHost", "eventHost"; a session points them at the local backend
// server by default; with none set, posts are dropped quietly). Records go over HTTPS with the
// certificate checked; plain HTTP is accepted for loopback hosts only, and a post to any other
// plain-HTTP address is refused, with one log line.
//
// Event records are sent one at a time, in the order they were made, so the event server files
// them in that order; while one is under way the next ones wait, at most kMaxWaitingEvents of them
// (the oldest is dropped and counted). Nothing is retried: a failed post is lost.
//
// A server that answers 429 with a Retry-After (seconds) gets nothing more until that has passed, in
// game time, or kLongestRetryAfterSeconds at most: the event records wait in their queue, other
// posts to it (at most kMaxHeldPosts, the oldest dropped with a failure) wait in their order, and
// all go once the pause is over.
//
// Lives on the persistent object "Http", made on first use; Dispose() destroys it with every post
// under way, and the next use makes a new one.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/scene/Component.h"

namespace DeraZezuDOR {

class HTTPClient : public engine::ComponentOf<HTTPClient> {
public:
    using Callback = std::function<void(bool success, const std::string& text)>;

    static constexpr const char* ObjectName = "Http";
    static constexpr std::string_view ConnectTypeKey = "Content-Type";
    static constexpr std::string_view ConnectTypeValue = "application/json";
    static constexpr float NET_OUT_TIME = 10.0f;
    static constexpr std::string_view LOGIN_POST_PATH = "/v2/account/login";
    static constexpr std::string_view EVENT_PATH = "/adjust/event_report";
    static constexpr size_t kMaxWaitingEvents = 1000;
    static constexpr size_t kMaxHeldPosts = 16;
    // The longest a Retry-After holds a server's posts back. A server, or a broken proxy, may ask
    // for hours; meanwhile the event records pile up to kMaxWaitingEvents and the oldest are lost,
    // so a longer wish is cut to a minute: long enough for a per-minute limit to pass, and a server
    // that keeps refusing gets one post a minute.
    static constexpr double kLongestRetryAfterSeconds = 60.0;

    static HTTPClient& GetInstance();
    // The client when there is one, without making it.
    static HTTPClient* Find();
    // Destroys the client and every post under way (their callbacks never run).
    static void Dispose();

    HTTPClient() = default;
    HTTPClient(const HTTPClient& other);

    void LoginPost(std::string data, Callback callback, bool needEncry);
    // The record is copied only when it is to be sent: without an event host it costs nothing.
    void EventPost(std::string_view jsonString);
    void Post(std::string url, std::string jsonString, bool needEncry, Callback callback);
    void PostRequest(std::string url, std::string jsonString, bool needEncry, Callback callback);

    // The addresses of the two paths from the settings; empty when the host is unset or refused.
    std::string LoginUrl() const;
    std::string EventUrl() const;
    // An address records may go to: https://, or http:// to a loopback host.
    static bool AllowedUrl(std::string_view url);

    int InFlight() const { return static_cast<int>(inFlight_.size()); }
    // Posts answered (or failed) so far.
    std::int64_t Answered() const { return answered_; }
    // Posts under way or waiting their turn.
    bool Busy() const { return !inFlight_.empty() || !events_.empty(); }
    // Event records in order: the front one is under way when EventUnderWay().
    const std::deque<std::string>& QueuedEvents() const { return events_; }
    bool EventUnderWay() const { return eventUnderWay_; }
    std::int64_t EventsDropped() const { return eventsDropped_; }
    // Posts refused for a host that is not allowed, and posts dropped because no host is set.
    std::int64_t PostsRefused() const { return refused_; }
    std::int64_t PostsUnsent() const { return unsent_; }

    // Game time until which posts to the server of `url` wait after its 429; 0 when none do.
    double HeldUntil(std::string_view url) const;
    // Posts (other than event records) waiting for a Retry-After to pass.
    size_t HeldPosts() const { return heldPosts_.size(); }

    void OnCreate() override;
    void OnDestroy() override;
    // Sends what a Retry-After held back, once it has passed.
    void Update() override;

private:
    struct HeldPost {
        std::string url;
        std::string body;
        bool needEncry = false;
        Callback callback;
    };
    bool Held(std::string_view url) const;
    void NoteRetryAfter(const std::string& url, const engine::HttpResponse& response);

    void SendNextEvent();
    void Forget(engine::HttpRequestHandle handle);
    void Refuse(std::string_view why);
    bool Sendable(const std::string& host, const std::string& url);

    std::vector<engine::HttpRequestHandle> inFlight_;
    std::deque<std::string> events_;  // the front one is under way when eventUnderWay_
    bool eventUnderWay_ = false;
    std::int64_t eventsDropped_ = 0;
    std::int64_t refused_ = 0;
    std::int64_t answered_ = 0;
    std::int64_t unsent_ = 0;
    bool warned_ = false;
    std::vector<std::pair<std::string, double>> holds_;  // server (scheme and authority), until
    std::deque<HeldPost> heldPosts_;
    bool flushing_ = false;  // Update is sending the held posts
};

}  // namespace DeraZezuDOR
