#pragma once
// HTTP through libcurl's multi interface. Poll() advances every transfer without blocking and delivers
// the finished ones. HTTPS certificates and host names are always checked; only http and https URLs
// are accepted; redirects are not followed; loopback addresses never go through a proxy. Nothing about a
// request (URL, headers, body) is logged.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

struct CurlHttpClientDesc {
    size_t maxResponseBytes = 0;  // a larger response fails the request; 0 means 16 MiB
    // A PEM file of certificate authorities to trust instead of the system's (a private server, tests).
    // Certificates are checked either way.
    std::string caFile;
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpClientDesc desc = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestHandle Post(HttpRequest request, HttpCompletion completion) override;
    bool Cancel(HttpRequestHandle handle) override;
    void CancelAll() override;
    bool IsPending(HttpRequestHandle handle) const override;
    void Poll() override;

    // Waits up to `milliseconds` for network activity or a finished request. For tools and tests that
    // have no frame to run; never call it from the frame.
    void Wait(int milliseconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
