#pragma once
// HTTP in the browser through its fetch(), with the same contract as the desktop's curl client:
// non-blocking POSTs whose completions run from Poll() (step 1 of the frame), never from the
// browser's own callbacks, which only record the answer. Only http and https URLs are accepted;
// redirects are not followed (one is reported as an error); the time limit covers the whole
// exchange. Nothing about a request (URL, headers, body) is logged.
//
// The browser decides some things itself: it refuses a few request headers (Host, Content-Length,
// Cookie, …) and, across origins, shows only the response headers the server allows. The game's
// backend serves the page, so its answers come from the same origin.

#include <cstddef>
#include <memory>

#include "engine/net/HttpClient.h"

namespace engine {

struct FetchHttpClientDesc {
    std::size_t maxResponseBytes = 0;  // a larger response fails the request; 0 means 16 MiB
};

class FetchHttpClient final : public HttpClient {
public:
    explicit FetchHttpClient(FetchHttpClientDesc desc = {});
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    HttpRequestHandle Post(HttpRequest request, HttpCompletion completion) override;
    bool Cancel(HttpRequestHandle handle) override;
    void CancelAll() override;
    bool IsPending(HttpRequestHandle handle) const override;
    void Poll() override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace engine
