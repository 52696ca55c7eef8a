#pragma once
// What one client may spend of the HTTP layer before it has an account: bytes, time, connections.
// Read from the "Http" object of the data directory's settings.json; absent keys keep these
// defaults. Times are seconds in the file (fractions allowed) and milliseconds here.
#include <cstddef>
#include <cstdint>
#include <string>

namespace backend {

struct HttpLimits {
    size_t maxHeaderBytes = 16 * 1024;    // "MaxHeaderBytes": request line and header lines together
    int maxHeaderLines = 100;             // "MaxHeaderLines"
    size_t maxBodyBytes = 64 * 1024;      // the API's body limit; not read from the file
    int64_t requestTimeoutMs = 10000;     // "RequestTimeoutSeconds": a whole request, head and body
    int64_t idleTimeoutMs = 60000;        // "IdleTimeoutSeconds": a kept-alive connection between requests
    int64_t sendTimeoutMs = 10000;        // "SendTimeoutSeconds": the client must take an answer within this
    int maxConnections = 4096;            // "MaxConnections": open connections in all
    int maxConnectionsPerAddress = 1024;  // "MaxConnectionsPerAddress": per IPv4 address or IPv6 /64
    int maxRequestsInFlight = 8;          // "MaxRequestsInFlight": requests read ahead on one connection
};

// Reads `dir/settings.json`'s "Http" object over the defaults; a missing file or key gives the
// defaults. Throws std::runtime_error on values of the wrong kind or out of range.
HttpLimits LoadHttpLimits(const std::string& dir);

}  // namespace backend
