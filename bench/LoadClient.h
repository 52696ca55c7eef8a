#pragma once
// A loopback HTTP/1.1 load client for the backend benchmarks: many keep-alive connections spread
// over a few threads, each with its own epoll loop. Every connection sends one request, waits for
// the whole answer and sends the next, so the rate it measures is what the server sustains.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using LoadClock = std::chrono::steady_clock;

// The bytes of one POST with a JSON body.
inline std::string PostRequest(const std::string& path, const std::string& body, const std::string& ticket) {
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!ticket.empty()) r += "X-Authorization: " + ticket + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return r;
}

struct LoadResult {
    uint64_t answers = 0;   // 200 answers
    uint64_t failures = 0;  // other statuses, resets, closes
    double seconds = 0;
    // Per connection: milliseconds from the start of its connect to its first answer; -1 if none.
    std::vector<double> firstAnswerMs;
    // Per connection: milliseconds from the start of its connect until it was established, and
    // from then until its first request was sent whole; -1 if never.
    std::vector<double> connectedMs, firstSentMs;
    std::vector<uint64_t> answersPerConnection;
    double Rate() const { return seconds > 0 ? static_cast<double>(answers) / seconds : 0; }
};

namespace detail {

struct LoadConnection {
    int fd = -1;
    bool connected = false;
    size_t sent = 0;
    std::string in;
    LoadClock::time_point connectStart;
    double firstAnswerMs = -1, connectedMs = -1, firstSentMs = -1;
    uint64_t answers = 0;
    bool dead = false;
};

// The length of a complete answer at the start of `in`, 0 if more bytes are needed, or -1 when
// it cannot be read. Sets *status.
inline long AnswerLength(const std::string& in, int* status) {
    size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return in.size() > 65536 ? -1 : 0;
    if (in.compare(0, 9, "HTTP/1.1 ") != 0 && in.compare(0, 9, "HTTP/1.0 ") != 0) return -1;
    *status = atoi(in.c_str() + 9);
    long length = 0;
    for (size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
        if (strncasecmp(in.c_str() + at + 2, "Content-Length:", 15) == 0) length = atol(in.c_str() + at + 17);
    }
    size_t total = end + 4 + static_cast<size_t>(length);
    return in.size() >= total ? static_cast<long>(total) : 0;
}

}  // namespace detail

// Opens `connections` connections to 127.0.0.1:port and keeps each one busy with `request` until
// `seconds` have passed (at least one answer each is waited for, up to `seconds` more). With
// `measureConnect` the connects are part of the run and firstAnswerMs counts from each connect.
inline LoadResult RunLoad(int port, int connections, const std::string& request, double seconds, int threads,
                          bool measureConnect = false) {
    threads = std::max(1, std::min(threads, connections));
    std::vector<detail::LoadConnection> all(static_cast<size_t>(connections));
    std::atomic<uint64_t> answers{0}, failures{0};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));

    auto open = [&](detail::LoadConnection& c) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        c.connectStart = LoadClock::now();
        int r = connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        c.connected = r == 0;
        if (r != 0 && errno != EINPROGRESS) c.dead = true;
    };
    if (!measureConnect) {
        // Connect first (untimed) and wait for each connection to be established.
        for (auto& c : all) {
            open(c);
            int flags = fcntl(c.fd, F_GETFL);
            fcntl(c.fd, F_SETFL, flags & ~O_NONBLOCK);
            connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fcntl(c.fd, F_SETFL, flags);
            c.connected = true;
        }
    }

    auto start = LoadClock::now();
    auto stopAt =
        start + std::chrono::duration_cast<LoadClock::duration>(std::chrono::duration<double>(seconds));
    auto giveUpAt =
        stopAt + std::chrono::duration_cast<LoadClock::duration>(std::chrono::duration<double>(seconds));
    auto work = [&](int index) {
        int ep = epoll_create1(EPOLL_CLOEXEC);
        std::vector<detail::LoadConnection*> mine;
        for (size_t i = static_cast<size_t>(index); i < all.size(); i += static_cast<size_t>(threads)) {
            detail::LoadConnection& c = all[i];
            if (measureConnect) open(c);
            if (c.dead) continue;
            mine.push_back(&c);
            epoll_event e{};
            e.events = EPOLLIN | EPOLLOUT;
            e.data.ptr = &c;
            epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &e);
        }
        auto fail = [&](detail::LoadConnection& c) {
            c.dead = true;
            failures.fetch_add(1, std::memory_order_relaxed);
            epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
        };
        auto send = [&](detail::LoadConnection& c) {
            while (c.sent < request.size()) {
                ssize_t n = ::send(c.fd, request.data() + c.sent, request.size() - c.sent, MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno != EAGAIN) fail(c);
                    return;
                }
                c.sent += static_cast<size_t>(n);
            }
        };
        std::vector<epoll_event> events(256);
        char buffer[16384];
        size_t alive = mine.size();
        while (alive > 0) {
            auto now = LoadClock::now();
            if (now >= giveUpAt) break;
            if (now >= stopAt) {
                // Past the end: wait only for connections still without a first answer.
                bool waiting = false;
                for (auto* c : mine) waiting |= !c->dead && c->answers == 0;
                if (!waiting) break;
            }
            int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 10);
            for (int i = 0; i < n; ++i) {
                auto& c = *static_cast<detail::LoadConnection*>(events[static_cast<size_t>(i)].data.ptr);
                if (c.dead) continue;
                if (!c.connected && (events[static_cast<size_t>(i)].events & EPOLLOUT)) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                    if (error != 0) {
                        fail(c);
                        --alive;
                        continue;
                    }
                    c.connected = true;
                    c.connectedMs =
                        std::chrono::duration<double, std::milli>(LoadClock::now() - c.connectStart).count();
                }
                if (c.connected && c.sent < request.size()) {
                    send(c);
                    if (!c.dead && c.sent == request.size()) {
                        if (c.firstSentMs < 0)
                            c.firstSentMs =
                                std::chrono::duration<double, std::milli>(LoadClock::now() - c.connectStart)
                                    .count();
                        epoll_event e{};
                        e.events = EPOLLIN;
                        e.data.ptr = &c;
                        epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &e);
                    }
                }
                if (!(events[static_cast<size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) || c.dead)
                    continue;
                for (;;) {
                    ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
                    if (got == 0 || (got < 0 && errno != EAGAIN)) {
                        fail(c);
                        --alive;
                        break;
                    }
                    if (got < 0) break;
                    c.in.append(buffer, static_cast<size_t>(got));
                }
                if (c.dead) continue;
                int status = 0;
                long length;
                while ((length = detail::AnswerLength(c.in, &status)) > 0) {
                    c.in.erase(0, static_cast<size_t>(length));
                    auto at = LoadClock::now();
                    if (c.answers == 0)
                        c.firstAnswerMs =
                            std::chrono::duration<double, std::milli>(at - c.connectStart).count();
                    if (status == 200) {
                        ++c.answers;
                        answers.fetch_add(1, std::memory_order_relaxed);
                    } else {
                        failures.fetch_add(1, std::memory_order_relaxed);
                    }
                    if (at < stopAt) {
                        c.sent = 0;
                        send(c);
                        if (!c.dead && c.sent < request.size()) {
                            epoll_event e{};
                            e.events = EPOLLIN | EPOLLOUT;
                            e.data.ptr = &c;
                            epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &e);
                        }
                    }
                }
                if (length < 0) {
                    fail(c);
                    --alive;
                }
            }
        }
        close(ep);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work, t);
    for (auto& w : workers) w.join();
    LoadResult result;
    result.seconds = std::chrono::duration<double>(std::min(LoadClock::now(), stopAt) - start).count();
    result.answers = answers.load();
    result.failures = failures.load();
    for (auto& c : all) {
        result.firstAnswerMs.push_back(c.firstAnswerMs);
        result.connectedMs.push_back(c.connectedMs);
        result.firstSentMs.push_back(c.firstSentMs);
        result.answersPerConnection.push_back(c.answers);
        if (c.fd >= 0) close(c.fd);
    }
    return result;
}

// One keep-alive connection used one request at a time, for latency benchmarks and set-up calls.
class BlockingConnection {
public:
    explicit BlockingConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~BlockingConnection() {
        if (fd_ >= 0) close(fd_);
    }
    BlockingConnection(const BlockingConnection&) = delete;
    BlockingConnection& operator=(const BlockingConnection&) = delete;

    // Sends `request` (whole HTTP bytes) and returns the answer's status (0 on failure).
    int Send(const std::string& request, std::string* body = nullptr) {
        if (fd_ < 0 ||
            ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return 0;
        char buffer[16384];
        int status = 0;
        long length = 0;
        while ((length = detail::AnswerLength(in_, &status)) == 0) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            in_.append(buffer, static_cast<size_t>(n));
        }
        if (length < 0) return 0;
        if (body) {
            size_t start = in_.find("\r\n\r\n") + 4;
            *body = in_.substr(start, static_cast<size_t>(length) - start);
        }
        in_.erase(0, static_cast<size_t>(length));
        return status;
    }

private:
    int fd_ = -1;
    std::string in_;
};

}  // namespace bench
