#pragma once
// The client API: one request in, one envelope out. No I/O besides the store and the title's
// files, so tests and the fuzz driver call it directly; the HTTP server only carries bytes.
// Handle never throws: every failure becomes the error envelope.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/Clock.h"
#include "backend/TitleSettings.h"
#include "backend/store/Store.h"

namespace backend {

struct ApiRequest {
    std::string method = "POST";
    std::string path;                            // e.g. "/Client/GetLeaderboard", no query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // The peer's IP address as text ("127.0.0.1", "::1"), for limits kept per client address;
    // empty when the request did not come over the network (tests, tools).
    std::string clientAddress;
};

struct ApiResponse {
    int status = 200;
    std::string body;
    int retryAfterSeconds = 0;  // > 0: send a Retry-After header
    std::string contentType;    // empty: the API's JSON
    // Further header lines, sent as they are: names and values the server itself chose, never
    // text from a request.
    std::vector<std::pair<std::string, std::string>> headers;
};

struct ApiOptions {
    std::string titleId = "9C2B4";
    std::string dataDir;  // title_data.json and the event files live here
    TitleSettings settings;
    NowFn now;                   // empty: the system clock
    int passwordIterations = 0;  // the cost of new password hashes; 0: the settings' PasswordIterations
    size_t maxBodyBytes = 64 * 1024;
};

class Api {
public:
    Api(Store& store, ApiOptions options);
    ~Api();

    ApiResponse Handle(const ApiRequest& request);

    // One pass of the store's housekeeping (expired tokens, stale counters, the write-ahead log).
    // It also runs on its own every Maintenance IntervalSeconds and after QuietSeconds without
    // requests, unless the settings turn the timer off.
    MaintenanceReport Maintain();

    // PBKDF2 iterations spent on passwords so far: every login, registration and credential
    // change adds the cost of the hash it computed.
    int64_t PasswordIterationsDone() const;

    // Builds an error envelope (used by the HTTP layer for requests it refuses itself).
    static ApiResponse ErrorResponse(const std::string& name, const std::string& message);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
