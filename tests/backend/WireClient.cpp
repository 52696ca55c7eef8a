/*
 * Speaks HTTP/1.1 over one loopback socket and hands back whole answers or raw bytes. Input enters
 * the shared buffer in_ through Fill alone; Read cuts answers off its front, Closed discards them
 * and Rest takes all that is left. Bytes behind one answer stay buffered, so several answers on
 * one connection come out in order. Once ended_ is set it stays set, yet answers already buffered
 * can still be read. After a failed connect fd_ stays -1, sending fails and Read gives nothing.
 */
#include "WireClient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace backend::test {

WireConnection::WireConnection(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return;
    }
    int one = 1;
    // Small writes go out at once and are not held back to be joined, so a request sent in pieces
    // reaches the server in pieces.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
}

WireConnection::~WireConnection() {
    if (fd_ >= 0) close(fd_);
}

// A single send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
// closed connection into a false result; otherwise SIGPIPE could end the whole test program.
bool WireConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

void WireConnection::ShutdownWrite() {
    // Closes the sending side alone: the server sees the end of the input, and its answers can
    // still be read.
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);
}

bool WireConnection::Fill(int waitMs) {
    if (fd_ < 0 || ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    char buffer[16384];
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        // A receive error, such as a reset, counts as the end too. A timeout above leaves ended_
        // unset, which is how Closed tells silence from an ended connection.
        ended_ = true;
        return false;
    }
    in_.append(buffer, static_cast<size_t>(n));
    return true;
}

std::optional<WireAnswer> WireConnection::Read(int waitMs, bool interim) {
    // The deadline is fixed once, so an answer that trickles in cannot extend the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        size_t end = in_.find("\r\n\r\n");
        if (end != std::string::npos) {
            WireAnswer answer;
            if (in_.compare(0, 9, "HTTP/1.1 ") == 0) answer.status = atoi(in_.c_str() + 9);
            size_t length = 0;
            // `at` is the line break before a header, so the name starts at at + 2. The break that
            // begins the empty line sits at `end` and stops the loop.
            for (size_t at = in_.find("\r\n"); at < end; at = in_.find("\r\n", at + 2)) {
                size_t colon = in_.find(':', at + 2);
                if (colon == std::string::npos || colon > end) continue;
                std::string name = in_.substr(at + 2, colon - at - 2);
                for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                size_t lineEnd = in_.find("\r\n", colon);
                std::string value = in_.substr(colon + 1, lineEnd - colon - 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                answer.headers[name] = value;
                // Without this header the length stays 0 and the answer is taken to have no body.
                if (name == "content-length") length = static_cast<size_t>(atol(value.c_str()));
            }
            if (in_.size() >= end + 4 + length) {
                answer.body = in_.substr(end + 4, length);
                in_.erase(0, end + 4 + length);
                // Interim answers (100 Continue) are not what the caller waits for.
                if (interim || answer.status >= 200 || answer.status == 0) return answer;
                // Goes back to the buffer before waiting, since the final answer may have arrived
                // together with the interim one.
                continue;
            }
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Fill(static_cast<int>(left.count()))) return std::nullopt;
    }
}

bool WireConnection::Closed(int waitMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        in_.clear();
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Clamping to 0 gives one last look without waiting, and keeps a negative time, which poll
        // takes as no limit, out of Fill.
        Fill(static_cast<int>(std::max<int64_t>(0, left.count())));
        if (ended_) return true;
        if (left.count() <= 0) return false;
    }
}

std::string WireConnection::Rest(int waitMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!ended_) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        Fill(static_cast<int>(left.count()));
    }
    std::string rest;
    rest.swap(in_);
    return rest;
}

std::string PostBytes(const std::string& path, const std::string& body, const std::string& ticket,
                      const std::string& contentType) {
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!contentType.empty()) r += "Content-Type: " + contentType + "\r\n";
    if (!ticket.empty()) r += "X-Authorization: " + ticket + "\r\n";
    // The length counts bytes, not characters, so bodies with UTF-8 text are framed correctly.
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::optional<WireAnswer> Post(int port, const std::string& path, const std::string& body,
                               const std::string& ticket, const std::string& contentType) {
    WireConnection connection(port);
    if (!connection.Send(PostBytes(path, body, ticket, contentType))) return std::nullopt;
    return connection.Read();
}

}  // namespace backend::test
