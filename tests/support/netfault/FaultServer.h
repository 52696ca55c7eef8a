#pragma once
// A loopback HTTP server that stands between the game and a healthy backend and misbehaves on
// demand: it refuses connections, cuts a body off with a reset, answers one byte a second, answers
// garbage, asks the client to come back later (429 with Retry-After), treats the session tickets it
// has seen as expired, or takes the request and never answers. Without a fault (or for a request
// whose path the fault does not name) it passes the request to the healthy server and its answer
// back. It runs on threads of its own, so a test's frames never wait for it.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netfault {

enum class Fault {
    None,
    Refused,          // nobody listens on the port: connections are refused
    ResetMidBody,     // the healthy answer's head and half its body, then a reset
    Slow,             // the healthy answer, one byte a second
    NotHttp,          // bytes that are not HTTP, then the connection closes
    BadJson,          // 200 with a body that is not JSON
    WrongShapes,      // 200 with JSON whose members have the wrong kinds
    TooManyRequests,  // 429 with Retry-After
    ExpiredSession,   // 401 for every session ticket seen before the fault began
    NeverAnswers,     // the request is read and no answer ever comes
};

const char* FaultName(Fault fault);
std::optional<Fault> FaultFromName(std::string_view name);
// Every fault but None, in the order above.
const std::vector<Fault>& AllFaults();

struct FaultServerDesc {
    int upstreamPort = 0;        // the healthy server on 127.0.0.1
    int port = 0;                // 0: a free port, kept when it stops refusing
    int retryAfterSeconds = 2;   // what a 429 asks for
    int slowBytesPerSecond = 1;  // how fast a slow answer trickles out
};

struct SeenRequest {
    std::string path;
    int status = 0;        // what the client was answered; 0: no status line went out
    bool faulted = false;  // the fault decided the answer
    double at = 0;         // seconds since the server started
};

class FaultServer {
public:
    explicit FaultServer(FaultServerDesc desc);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Listens on 127.0.0.1; false with a reason when the port cannot be had.
    bool Start(std::string* why);
    void Stop();
    int Port() const;
    std::string Url() const;  // "http://127.0.0.1:PORT"

    // Applies `fault` to every request whose path contains `pathPart` (empty: every request). A change
    // ends the connections that are held open (a slow or silent answer), as a restarted server does.
    // Refused closes the port (and every connection) for every path; leaving it listens again.
    void SetFault(Fault fault, std::string pathPart = {});
    Fault CurrentFault() const;

    // Requests read so far, oldest first.
    std::vector<SeenRequest> Seen() const;
    // Requests whose path contains `pathPart` since `since` (seconds of Seen's clock); okOnly counts
    // only those answered with a 2xx by the healthy server.
    int Count(std::string_view pathPart, double since = 0, bool okOnly = false) const;
    double Now() const;  // Seen's clock

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace netfault
