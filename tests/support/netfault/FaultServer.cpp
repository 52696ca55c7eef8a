/*
 * Stands between the game and a healthy HTTP server on the loopback interface, passing requests
 * through or spoiling their answers according to the current fault. One thread accepts connections
 * and each connection gets a thread of its own that reads a request, notes the fault in force, and
 * then forwards, alters, delays or withholds the answer. They share one State under one mutex.
 * SetFault raises a generation number, which ends answers being held back and lets the caller wait
 * until the port is open or shut as the fault demands. Start has to come before SetFault, and Stop
 * joins all the threads.
 */
#include "tests/support/netfault/FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace netfault {

namespace {

// Pairs a fault with the name used for it in text; the table is read in both directions.
struct NamedFault {
    Fault fault;
    const char* name;
};

// A fault left out of this table would be named "?", could not be found by name and would be
// missing from AllFaults, which keeps this order.
constexpr NamedFault kNames[] = {
    {Fault::None, "none"},
    {Fault::Refused, "refused"},
    {Fault::ResetMidBody, "reset-mid-body"},
    {Fault::Slow, "slow"},
    {Fault::NotHttp, "not-http"},
    {Fault::BadJson, "bad-json"},
    {Fault::WrongShapes, "wrong-shapes"},
    {Fault::TooManyRequests, "429-retry-after"},
    {Fault::ExpiredSession, "expired-session"},
    {Fault::NeverAnswers, "never-answers"},
};

// 200 answers whose JSON is sound but whose members are of the wrong kinds, in turn.
constexpr const char* kWrongShapes[] = {
    "[]",
    "null",
    "\"OK\"",
    "{\"code\":200,\"status\":\"OK\",\"data\":[]}",
    "{\"code\":200,\"status\":\"OK\",\"data\":null}",
    "{\"code\":200,\"status\":\"OK\",\"data\":{\"PlayFabId\":12,\"SessionTicket\":[\"x\"],"
    "\"EntityToken\":\"x\",\"Leaderboard\":{\"0\":1},\"Data\":[1,2],\"Statistics\":\"none\"}}",
    "{\"code\":200,\"status\":\"OK\",\"data\":{\"PlayFabId\":\"\",\"SessionTicket\":\"\","
    "\"Leaderboard\":[1,\"x\",null,[],{\"Position\":\"3\",\"StatValue\":1e300,\"PlayFabId\":7,"
    "\"DisplayName\":{}}],\"Data\":{\"k\":5,\"j\":null},\"Statistics\":[{\"Value\":\"9\"},3]}}",
    "{\"code\":\"200\",\"data\":{\"Leaderboard\":[{\"Position\":-5,\"StatValue\":-2147483649}]}}",
};

// Valid JSON of about 800 kB: 100,000 nested arrays under one member and as many nested objects
// under the other. A parser or destructor that recurses once a level needs that many stack frames.
std::string DeepShape() {
    constexpr int depth = 100000;
    std::string body = "{\"code\":200,\"status\":\"OK\",\"data\":{\"Leaderboard\":";
    body.append(depth, '[');
    body.append(depth, ']');
    body += ",\"Data\":";
    for (int i = 0; i < depth; ++i) body += "{\"k\":";
    body += "1";
    body.append(depth, '}');
    body += "}}";
    return body;
}

// Used for answers made here; a forwarded answer keeps the status line it came with.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 401:
            return "Unauthorized";
        case 429:
            return "Too Many Requests";
        case 502:
            return "Bad Gateway";
        default:
            return "Status";
    }
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // send may take only a part, so the rest goes round again. MSG_NOSIGNAL turns a closed
        // peer into an error return; otherwise SIGPIPE could end the whole test process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

struct Request {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Compares without regard to case, as HTTP header names require, and gives the first match.
    // The pointer leads into headers and is good until the request is filled anew.
    const std::string* Header(std::string_view name) const {
        for (const auto& [k, v] : headers)
            if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return &v;
        return nullptr;
    }
};

struct Response {
    int status = 0;
    std::string statusLine;  // "HTTP/1.1 200 OK"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The answer as sent to the game, framed by its length, the connection kept.
    std::string Wire() const {
        std::string out =
            statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) : statusLine;
        out += "\r\n";
        for (const auto& [k, v] : headers) {
            // These describe the connection and the framing to the healthy server. The body is
            // sent whole on another connection, so its length is written afresh below and a second
            // one would contradict it.
            if (strcasecmp(k.c_str(), "Content-Length") == 0 || strcasecmp(k.c_str(), "Connection") == 0 ||
                strcasecmp(k.c_str(), "Transfer-Encoding") == 0 || strcasecmp(k.c_str(), "Keep-Alive") == 0)
                continue;
            out += k + ": " + v + "\r\n";
        }
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        out += body;
        return out;
    }
};

// Makes an answer without a status line, so Wire builds one from the number.
Response Json(int status, std::string body, std::vector<std::pair<std::string, std::string>> extra = {}) {
    Response r;
    r.status = status;
    r.headers = std::move(extra);
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

// Expects the lines between the first line and the blank one. A line without a colon is passed
// over, and the last line needs no line break: "Retry-After: 10" gives the name "Retry-After" and
// the value "10".
void ParseHeaders(std::string_view head, std::vector<std::pair<std::string, std::string>>& headers) {
    while (!head.empty()) {
        size_t end = head.find("\r\n");
        std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
}

// Whether `in` holds a whole answer framed by its Content-Length.
bool Complete(const std::string& in) {
    const size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    std::vector<std::pair<std::string, std::string>> headers;
    const size_t lineEnd = in.find("\r\n");
    ParseHeaders(std::string_view(in).substr(lineEnd + 2, headEnd - lineEnd - 2), headers);
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 40 and a length of 10, the
    // answer is whole at 54 bytes.
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), "Content-Length") == 0) return in.size() >= headEnd + 4 + std::stoul(v);
    // Without a length only the end of the connection can tell, so Forward reads on until then.
    return false;
}

}  // namespace

const char* FaultName(Fault fault) {
    for (const NamedFault& n : kNames)
        if (n.fault == fault) return n.name;
    return "?";
}

// The exact reverse of FaultName; upper and lower case count as different.
std::optional<Fault> FaultFromName(std::string_view name) {
    for (const NamedFault& n : kNames)
        if (name == n.name) return n.fault;
    return std::nullopt;
}

const std::vector<Fault>& AllFaults() {
    // Built on the first call and kept for the program's life, so the reference stays good. None
    // is left out, since it is the absence of a fault.
    static const std::vector<Fault> all = [] {
        std::vector<Fault> v;
        for (const NamedFault& n : kNames)
            if (n.fault != Fault::None) v.push_back(n.fault);
        return v;
    }();
    return all;
}

// What the accepting thread, the connection threads and the callers share. The mutex guards what
// changes while the server runs; desc and started are fixed before the threads exist. It must
// outlive those threads, which hold plain pointers to it.
struct FaultServer::State {
    FaultServerDesc desc;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    mutable std::mutex mutex;
    std::condition_variable changed;
    Fault fault = Fault::None;
    std::string pathPart;
    std::uint64_t generation = 0;  // moves on every change of fault
    std::uint64_t listenerAt = 0;  // the generation the listening port was last made right for
    // Every session ticket that came with a request, and the copy of that set made when
    // ExpiredSession was last switched on.
    std::set<std::string> ticketsSeen, ticketsExpired;
    std::vector<SeenRequest> seen;
    std::set<int> connections;  // open client sockets
    struct Connection {
        std::thread thread;
        // Shared with the thread, which sets it as its last act, so the entry can be moved about
        // in the vector while the thread runs.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> threads;  // one a connection; ended ones are joined at the next accept
    // -1 while the port is shut.
    int listenFd = -1;
    // A pipe whose reading end the accepting thread polls beside the port, so that Wake can
    // interrupt its wait.
    int wake[2] = {-1, -1};
    // May be 0 until the first Listen, which stores the port the system chose; later calls then
    // reopen that same number, and the URL given to the game stays right.
    int port = 0;
    bool stopping = false;
    int wrongShape = 0;
    std::thread acceptor;

    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    bool Listen(std::string* why) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Bound to the loopback address, so only programs on this machine can connect.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
            if (why) *why = std::string("cannot listen on the loopback port: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        socklen_t size = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
        port = ntohs(addr.sin_port);
        listenFd = fd;
        return true;
    }

    void Wake() {
        char c = 1;
        // The pipe does not block: when it is full the byte is dropped, and the bytes already in
        // it wake the thread just as well.
        [[maybe_unused]] ssize_t n = ::write(wake[1], &c, 1);
    }

    // Ends every open connection: their threads see the end and finish.
    void DropConnectionsLocked() {
        // Shut down but not closed, because the connection's thread still uses the descriptor;
        // closing it here could hand its number to another socket under that thread. The mutex
        // must be held.
        for (int fd : connections) ::shutdown(fd, SHUT_RDWR);
    }

    // The time is that of this call. A status of 0 stands for a request that got no HTTP answer.
    void Record(const Request& request, int status, bool faulted) {
        std::lock_guard lock(mutex);
        seen.push_back({request.path, status, faulted, Now()});
    }

    // The loop of the listening thread: accepts while there is a port; with Refused the port is shut.
    void AcceptLoop() {
        for (;;) {
            int fd;
            {
                // The port is opened and shut on this thread alone once the server runs, so poll
                // and accept below never meet a descriptor that another thread has closed.
                std::unique_lock lock(mutex);
                if (stopping) break;
                const bool refusing = fault == Fault::Refused;
                if (refusing && listenFd >= 0) {
                    ::close(listenFd);
                    listenFd = -1;
                } else if (!refusing && listenFd < 0) {
                    Listen(nullptr);  // tried again shortly when the port is not free yet
                }
                fd = listenFd;
                // True when the port is as the fault wants it: shut and refusing, or open and not
                // refusing. After a failed Listen it is neither, so listenerAt stays behind and
                // SetFault goes on waiting.
                if (refusing == (fd < 0)) listenerAt = generation;
                changed.notify_all();
            }
            pollfd fds[2] = {{wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
            const bool relisten = fd < 0 && fault != Fault::Refused;
            // A port that could not be reopened is tried again after 10 ms. Otherwise a second is
            // long enough, since the pipe reports changes at once; with no port only the pipe is
            // polled.
            int n = ::poll(fds, fd >= 0 ? 2 : 1, relisten ? 10 : 1000);
            if (n <= 0) continue;
            if (fds[0].revents & POLLIN) {
                char buf[64];
                // Empties the pipe, then goes round to read the state again before anything is
                // accepted.
                [[maybe_unused]] ssize_t r = ::read(wake[0], buf, sizeof buf);
                continue;
            }
            if (fd < 0 || !(fds[1].revents & POLLIN)) continue;
            int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Without this, small writes could be gathered into larger packets, and Slow depends
            // on single bytes going out.
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex);
            // The fault may have changed between the poll and the accept, so it is looked at again
            // under the lock.
            if (stopping || fault == Fault::Refused) {
                ::close(client);
                continue;
            }
            // Entered before the thread starts, so a drop of all connections reaches it and the
            // thread's own removal always comes later.
            connections.insert(client);
            // A long run opens many connections: the threads of those that ended go first.
            std::vector<Connection> ended;
            std::erase_if(threads, [&ended](Connection& c) {
                if (!c.done->load()) return false;
                // The thread is moved out before its entry is erased: destroying or overwriting a
                // std::thread that has not been joined ends the program.
                ended.push_back(std::move(c));
                return true;
            });
            auto done = std::make_shared<std::atomic<bool>>(false);
            threads.push_back({std::thread([this, client, done] {
                                   Serve(client);
                                   done->store(true);
                               }),
                               done});
            // Joined with the mutex held, which works only because done is set after Serve has
            // returned and no longer needs the mutex. Joining a thread still inside Serve here
            // would lock both up.
            for (Connection& c : ended) c.thread.join();
        }
        std::lock_guard lock(mutex);
        if (listenFd >= 0) ::close(listenFd);
        listenFd = -1;
    }

    // Reads one request; false when the connection ended first.
    static bool ReadRequest(int fd, std::string& buffer, Request& request) {
        size_t headEnd;
        // Looks in the buffer before reading, since the last read may have brought the start of
        // the next request along.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // A head that has not ended within 64 KiB ends the connection.
            if (buffer.size() > (64u << 10)) return false;
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        std::string_view head(buffer.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        size_t sp1 = line.find(' ');
        // In "POST /Client/GetTitleData HTTP/1.1" the spaces are at 4 and 25, so the path is the
        // 20 characters from 5. A line with fewer than two spaces is refused.
        size_t sp2 = line.find(' ', sp1 + 1);
        if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) return false;
        // The caller reuses one object for the whole connection; without this the headers of
        // earlier requests would pile up.
        request = {};
        request.method = std::string(line.substr(0, sp1));
        request.path = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
        ParseHeaders(lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2),
                     request.headers);
        // A request without the header has no body; one above 1 MiB ends the connection.
        size_t length = 0;
        if (const std::string* cl = request.Header("Content-Length")) length = std::stoul(*cl);
        if (length > (1u << 20)) return false;
        const size_t bodyStart = headEnd + 4;
        while (buffer.size() < bodyStart + length) {
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        request.body = buffer.substr(bodyStart, length);
        // Takes away only this request, leaving any bytes of the next one for the following call.
        buffer.erase(0, bodyStart + length);
        return true;
    }

    // The healthy server's answer, on a connection of its own; a 502 when it cannot be had.
    Response Forward(const Request& request) {
        Response bad = Json(502, "{\"code\":502,\"status\":\"BadGateway\",\"error\":\"ServiceUnavailable\"}");
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Five seconds for each single send or receive, not for the exchange as a whole.
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(desc.upstreamPort));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return bad;
        }
        std::string out = request.method + " " + request.path + " HTTP/1.1\r\n";
        for (const auto& [k, v] : request.headers) {
            // Both are written anew below, the length from the body as it was read.
            if (strcasecmp(k.c_str(), "Connection") == 0 || strcasecmp(k.c_str(), "Content-Length") == 0)
                continue;
            out += k + ": " + v + "\r\n";
        }
        // Asking for a close lets an answer without a length end with the connection.
        out += "Content-Length: " + std::to_string(request.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += request.body;
        std::string in;
        if (SendAll(fd, out)) {
            char chunk[8192];
            for (;;) {
                ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                in.append(chunk, static_cast<size_t>(n));
                if (Complete(in)) break;  // a server that keeps the connection is not waited for
            }
        }
        ::close(fd);
        size_t headEnd = in.find("\r\n\r\n");
        // Covers a failed send, a time limit and an early end alike: without a full head there is
        // nothing to pass on.
        if (headEnd == std::string::npos) return bad;
        Response r;
        std::string_view head(in.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        r.statusLine = std::string(head.substr(0, lineEnd));
        // "HTTP/1.1 200" has 12 characters and the status starts at the tenth, so a shorter line
        // cannot hold one.
        if (r.statusLine.size() < 12) return bad;
        r.status = std::atoi(r.statusLine.c_str() + 9);
        ParseHeaders(lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2),
                     r.headers);
        r.body = in.substr(headEnd + 4);
        for (const auto& [k, v] : r.headers)
            if (strcasecmp(k.c_str(), "Content-Length") == 0 && std::stoul(v) < r.body.size())
                r.body.resize(std::stoul(v));
        return r;
    }

    // Waits until the connection ends, the fault changes or the server stops; true when time ran out
    // first (the connection is still wanted).
    bool Hold(int fd, std::uint64_t since, int milliseconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            {
                // A new generation means that SetFault was called since the request was read, even
                // if it set the same fault again.
                std::lock_guard lock(mutex);
                if (stopping || generation != since) return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return true;
            pollfd p{fd, POLLIN, 0};
            // Waits in slices of at most 100 ms, so a change of fault or a stop is noticed soon
            // even on a quiet connection.
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100))) > 0) {
                char c;
                // Only peeks, so a byte that belongs to a next request stays for ReadRequest.
                ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n <= 0) return false;  // closed by the client, or by a change of fault
            }
        }
    }

    // Serves one connection until either side ends it.
    void Serve(int fd) {
        // Lives as long as the connection, because it may hold bytes read beyond the current
        // request.
        std::string buffer;
        Request request;
        while (ReadRequest(fd, buffer, request)) {
            Fault now;
            std::uint64_t gen;
            bool applies;
            bool expired = false;
            const std::string* ticket = request.Header("X-Authorization");
            {
                // The fault and its generation are read together, once a request. A change after
                // this does not alter which answer is given; it only cuts short the holding ones,
                // through Hold.
                std::lock_guard lock(mutex);
                now = fault;
                gen = generation;
                applies = now != Fault::None &&
                          (pathPart.empty() || request.path.find(pathPart) != std::string::npos);
                if (ticket) {
                    expired = ticketsExpired.count(*ticket) > 0;
                    // Noted under every fault, so a later ExpiredSession also covers tickets that
                    // were first seen during another one.
                    ticketsSeen.insert(*ticket);
                }
            }
            // ExpiredSession spares requests without a ticket and those with a ticket first seen
            // after it began, so a new login succeeds and its ticket works.
            if (!applies || (now == Fault::ExpiredSession && !expired)) {
                Response r = Forward(request);
                Record(request, r.status, false);
                if (!SendAll(fd, r.Wire())) break;
                continue;
            }
            bool keep = true;
            switch (now) {
                case Fault::None:
                // The request came in on a connection opened before the port was shut; it ends
                // unanswered and unrecorded.
                case Fault::Refused:
                    keep = false;
                    break;
                case Fault::ResetMidBody: {
                    Response r = Forward(request);
                    std::string wire = r.Wire();
                    // The head goes out whole and promises the full length, then the second half
                    // of the body is withheld: of 100 bytes 50 are sent, of 101 also 50. An empty
                    // body leaves nothing to cut.
                    const size_t cut = wire.size() - (r.body.size() + 1) / 2;
                    SendAll(fd, std::string_view(wire).substr(0, cut));
                    Record(request, r.status, true);
                    linger reset{1, 0};  // close with a reset rather than an orderly end
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    keep = false;
                    break;
                }
                case Fault::Slow: {
                    Response r = Forward(request);
                    Record(request, r.status, true);
                    const std::string wire = r.Wire();
                    // Milliseconds between bytes in whole numbers: 20 bytes a second gives 50, and
                    // more than 1000 gives no pause. The lower bound of 1 keeps a rate of 0 from
                    // dividing by zero.
                    const int pause = 1000 / std::max(1, desc.slowBytesPerSecond);
                    size_t i = 0;
                    for (; i < wire.size(); ++i) {
                        if (!SendAll(fd, std::string_view(wire).substr(i, 1))) break;
                        // No pause after the last byte, as the answer is complete by then.
                        if (i + 1 < wire.size() && !Hold(fd, gen, pause)) break;
                    }
                    // The connection is kept only when every byte went out; after a partial answer
                    // the client could not tell where the next one starts.
                    keep = i == wire.size();
                    break;
                }
                case Fault::NotHttp:
                    // The length is given because the text holds a zero byte, at which a plain C
                    // string would end.
                    SendAll(fd, std::string("\x16\x03\x01\x02\x00garbage\xff\xfe\r\nSSH-2.0-x\r\n\r\n", 30));
                    Record(request, 0, true);
                    keep = false;
                    break;
                case Fault::BadJson: {
                    // The JSON stops inside a string, but Wire gives the length of just this text,
                    // so the HTTP answer is complete and only the parsing fails.
                    Response r = Json(200, "{\"code\":200,\"status\":\"OK\",\"data\":{\"PlayFabId\":\"A1B2");
                    Record(request, 200, true);
                    keep = SendAll(fd, r.Wire());
                    break;
                }
                case Fault::WrongShapes: {
                    int which;
                    {
                        std::lock_guard lock(mutex);
                        // One counter for all connections, so the shapes take turns across them
                        // and not within each.
                        which = wrongShape++;
                    }
                    // The last of the turn: the data's members nested 100,000 deep.
                    constexpr int n = static_cast<int>(std::size(kWrongShapes)) + 1;
                    // Eight listed shapes and the deep one make n = 9: request 7 gets the last
                    // listed shape, 8 the deep one and 9 the first again.
                    Response r =
                        Json(200, which % n < n - 1 ? std::string(kWrongShapes[which % n]) : DeepShape());
                    Record(request, 200, true);
                    keep = SendAll(fd, r.Wire());
                    break;
                }
                case Fault::TooManyRequests: {
                    const std::string seconds = std::to_string(desc.retryAfterSeconds);
                    // The wait is told twice, in the body and in the Retry-After header, so a
                    // client reading either finds the same number.
                    Response r = Json(429,
                                      "{\"code\":429,\"status\":\"TooManyRequests\",\"error\":"
                                      "\"APIClientRequestRateLimitExceeded\",\"errorCode\":1199,"
                                      "\"errorMessage\":\"Too many requests\",\"retryAfterSeconds\":" +
                                          seconds + "}",
                                      {{"Retry-After", seconds}});
                    Record(request, 429, true);
                    keep = SendAll(fd, r.Wire());
                    break;
                }
                case Fault::ExpiredSession: {
                    Response r =
                        Json(401,
                             "{\"code\":401,\"status\":\"Unauthorized\",\"error\":\"NotAuthenticated\","
                             "\"errorCode\":1074,\"errorMessage\":\"The session ticket has expired\"}");
                    Record(request, 401, true);
                    keep = SendAll(fd, r.Wire());
                    break;
                }
                case Fault::NeverAnswers:
                    // Recorded before the wait, so the request shows up in Seen while it is still
                    // being held.
                    Record(request, 0, true);
                    // Each round is a second; it goes on until the client leaves, the fault
                    // changes or the server stops.
                    while (Hold(fd, gen, 1000)) {
                    }
                    keep = false;
                    break;
            }
            if (!keep) break;
        }
        std::lock_guard lock(mutex);
        // Removed before the close and under the same lock: once closed, the number can be given
        // to a new connection, and a later removal would take that one out of the set.
        connections.erase(fd);
        ::close(fd);
    }
};

FaultServer::FaultServer(FaultServerDesc desc) : state_(std::make_shared<State>()) {
    state_->desc = desc;
    state_->port = desc.port;
}

FaultServer::~FaultServer() {
    Stop();
}

// Port and Url give the real port only after this has succeeded. The accepting thread starts last,
// when the pipe and the port it uses are there.
bool FaultServer::Start(std::string* why) {
    State& s = *state_;
    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (why) *why = "cannot make a pipe";
        return false;
    }
    if (!s.Listen(why)) return false;
    s.acceptor = std::thread([&s] { s.AcceptLoop(); });
    return true;
}

void FaultServer::Stop() {
    State& s = *state_;
    // Nothing runs before Start or after an earlier Stop, so the destructor may call this again.
    if (!s.acceptor.joinable()) return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.DropConnectionsLocked();
    }
    s.Wake();
    // Joined before the connection threads are collected, since until then it could still add one.
    s.acceptor.join();
    std::vector<State::Connection> threads;
    {
        std::lock_guard lock(s.mutex);
        // Taken out under the lock but joined without it, because each thread needs the mutex to
        // finish Serve.
        threads.swap(s.threads);
    }
    for (State::Connection& c : threads) c.thread.join();
    ::close(s.wake[0]);
    ::close(s.wake[1]);
}

int FaultServer::Port() const {
    std::lock_guard lock(state_->mutex);
    return state_->port;
}

std::string FaultServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(Port());
}

void FaultServer::SetFault(Fault fault, std::string pathPart) {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        // A snapshot: tickets known now are refused, later ones are good. Setting the fault again
        // also expires those issued in between.
        if (fault == Fault::ExpiredSession) s.ticketsExpired = s.ticketsSeen;
        // The connections held open end with the fault that held them; a refusing port ends them all.
        if (s.fault == Fault::Slow || s.fault == Fault::NeverAnswers || fault == Fault::Refused)
            s.DropConnectionsLocked();
        s.fault = fault;
        s.pathPart = std::move(pathPart);
        // Raised under the same lock that sets the fault, so no request can pair the new fault
        // with the old number.
        ++s.generation;
    }
    s.Wake();
    // The port is shut or open again when this returns (or after two seconds of trying).
    std::unique_lock lock(s.mutex);
    // The result is not passed on, so a port that could not be reopened in time goes unreported
    // here.
    s.changed.wait_for(lock, std::chrono::seconds(2),
                       [&s] { return s.listenerAt == s.generation || s.stopping; });
}

Fault FaultServer::CurrentFault() const {
    std::lock_guard lock(state_->mutex);
    return state_->fault;
}

std::vector<SeenRequest> FaultServer::Seen() const {
    std::lock_guard lock(state_->mutex);
    // A copy, so the caller can go through it while requests are still being recorded.
    return state_->seen;
}

int FaultServer::Count(std::string_view pathPart, double since, bool okOnly) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (const SeenRequest& r : state_->seen) {
        if (r.at < since || r.path.find(pathPart) == std::string::npos) continue;
        // A spoiled answer does not count as good whatever its status: BadJson is recorded with
        // 200 but as faulted.
        if (okOnly && (r.faulted || r.status < 200 || r.status >= 300)) continue;
        ++n;
    }
    return n;
}

// Real seconds since the server object was made, the same scale as the recorded times, so a value
// taken here can be given to Count as since.
double FaultServer::Now() const {
    return state_->Now();
}

}  // namespace netfault
