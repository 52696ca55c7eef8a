#pragma once
// The game backend's client library: posts the backend's client API calls (backend-api.md) over
// the engine's non-blocking HTTP client, keeps the session ticket and entity token of the last
// login, and reads the answer envelopes. Completions run on the main thread from the frame's
// delivery point, never from inside Call().
//
// Every request body is serialised inside Call(), so a caller may change or reuse whatever it
// built the body from as soon as Call() returns. After a 429 the client holds every request until
// the server's Retry-After has passed (game time, at most kLongestRetryAfterSeconds), then sends
// them in order.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine {
class Runtime;
class FrameClock;
}  // namespace engine

namespace sdk {

struct PlayFabError {
    int httpCode = 0;             // 0: no answer arrived (refused, timed out, cut off)
    std::string error;            // the backend's error name; "ConnectionError" or "ParseError" from here
    int errorCode = 0;            // the backend's error number; 0 when the backend gave none
    std::string errorMessage;     // for logs of a developer build; never shown to the player
    float retryAfterSeconds = 0;  // from a 429's Retry-After, at most kLongestRetryAfterSeconds
};

class PlayFabClient {
public:
    enum class Auth { None, Session, Entity };
    using Success = std::function<void(const nlohmann::json& data)>;
    using Failure = std::function<void(const PlayFabError& error)>;

    static constexpr float kRequestTimeLimitSeconds = 10.0f;
    // The longest a Retry-After holds the requests back. A server, or a broken proxy in front of
    // it, may ask for hours, and the start-up's login waits on it behind the loading screen, so a
    // longer wish is cut to this. A minute covers the backend's per-minute limits (statistics
    // updates, event bytes) and its one-second pauses; under a longer one (new accounts per
    // address, an hour) a client asks again once a minute, one refused request a minute.
    static constexpr float kLongestRetryAfterSeconds = 60.0f;
    // An answer whose arrays and objects nest deeper is read as garbage (a failure) without parsing it.
    static constexpr int kMaxAnswerNesting = 32;

    // The client of the current runtime.
    static PlayFabClient& Instance();

    PlayFabClient();  // on the current runtime's HTTP client and clock
    PlayFabClient(engine::Runtime& runtime);
    PlayFabClient(const PlayFabClient&) = delete;
    PlayFabClient& operator=(const PlayFabClient&) = delete;

    // The title, and where its API lives: empty means the vendor's host for the title,
    // "https://{TitleId}.playfabapi.com"; otherwise a base such as "http://127.0.0.1:8780".
    std::string titleId;
    void SetBaseUrl(std::string baseUrl);
    const std::string& BaseUrl() const { return baseUrl_; }
    std::string UrlOf(std::string_view path) const;  // path: "Client/GetLeaderboard"

    // Credentials of the last login; the login calls pass them in, every other call sends them.
    std::string sessionTicket;
    std::string entityToken;

    // Posts `path` with `body` (an object; null sends {}). Exactly one of the two completions runs,
    // later. A login body gets the title id added.
    void Call(std::string_view path, Auth auth, const nlohmann::json& body, Success onSuccess,
              Failure onFailure);

    // Requests posted and not yet answered, and those held back by a Retry-After.
    int InFlight() const { return inFlight_; }
    int Held() const { return static_cast<int>(held_.size()); }
    // Answers delivered so far (a runner that waits for the network watches it move).
    long long Delivered() const { return delivered_; }

    // Reads one answer; exposed for tests. A 2xx whose body is not a success envelope (or nests
    // deeper than kMaxAnswerNesting) is a "ParseError" failure.
    static bool ReadAnswer(const engine::HttpResponse& response, nlohmann::json& data, PlayFabError& error);

private:
    struct HeldRequest {
        engine::HttpRequest request;
        Success onSuccess;
        Failure onFailure;
    };
    void Send(engine::HttpRequest request, Success onSuccess, Failure onFailure);
    void Poll();

    engine::HttpClient& http_;
    const engine::FrameClock& clock_;
    std::string baseUrl_;
    double holdUntil_ = 0;  // game time before which nothing is sent
    std::vector<HeldRequest> held_;
    int inFlight_ = 0;
    long long delivered_ = 0;
};

}  // namespace sdk
