#pragma once
// Non-blocking HTTP POST requests whose completions run on the main thread, from the frame loop.
//
// A completion runs exactly once per request, always from Poll() (step 1 of the frame), never from
// inside Post() and never on another thread — unless the request is cancelled first, in which case it
// never runs. A failure to send is reported the same way, through the completion.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string url;  // http:// or https://
    std::vector<HttpHeader> headers;
    std::string body;
    float timeLimitSeconds = 0.0f;  // the whole exchange; 0 means kDefaultHttpTimeLimitSeconds
};

inline constexpr float kDefaultHttpTimeLimitSeconds = 30.0f;

struct HttpResponse {
    int status = 0;                   // the HTTP status; 0 when no response arrived
    std::vector<HttpHeader> headers;  // of the final response, in the order received
    std::string body;
    std::string error;      // why no response arrived; empty when one did, whatever its status
    bool timedOut = false;  // no response within the time limit (error says so too)

    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // The value of the first header of that name, compared without regard to case; null when absent.
    const std::string* Header(std::string_view name) const;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

// Names one request. A handle outlives its request: once the completion ran or the request was
// cancelled, the handle is stale and every call with it does nothing.
struct HttpRequestHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no request

    bool IsValid() const { return generation != 0; }
    bool operator==(const HttpRequestHandle&) const = default;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a POST. Destroying the client drops every request without running its completion.
    virtual HttpRequestHandle Post(HttpRequest request, HttpCompletion completion) = 0;
    // Stops a request; its completion will not run. False when the handle is stale.
    virtual bool Cancel(HttpRequestHandle handle) = 0;
    // True from Post until the completion starts running or the request is cancelled.
    virtual bool IsPending(HttpRequestHandle handle) const = 0;
    // Stops every request; none of their completions will run (a runtime starting over drops the
    // game whose completions they are).
    virtual void CancelAll() {}
    // Step 1 of the frame: delivers the completions of finished requests; never blocks. A request
    // posted from a completion completes at a later Poll, not this one.
    virtual void Poll() = 0;
};

}  // namespace engine
