// HTTP request heads, through the backend's HTTP server on loopback: each input is what one client
// sends on one connection before closing its side. Whatever it is, the server answers each request
// it read with one whole HTTP/1.1 answer carrying the JSON envelope (its code the status, never a
// 500), then closes, or closes without a word where HTTP has none; it never hangs up half-way
// through an answer, and never stops serving.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "backend/Api.h"
#include "backend/http/HttpServer.h"
#include "tests/fuzz/Envelope.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

struct Server {
    Server() {
        backend::HttpServerOptions options;
        options.workerThreads = 2;
        options.ioThreads = 1;
        // Small limits, so short inputs reach them; the request time bounds a head left unfinished.
        options.limits.maxHeaderBytes = 1024;
        options.limits.maxHeaderLines = 16;
        options.limits.maxBodyBytes = 2048;
        options.limits.maxRequestsInFlight = 4;
        options.limits.requestTimeoutMs = 2000;
        std::string error;
        bool started = server.Start(
            options,
            [](const backend::ApiRequest& request) {
                backend::ApiResponse answer;
                answer.body = R"({"code":200,"status":"OK","data":{"bytes":)" +
                              std::to_string(request.body.size()) + "}}";
                return answer;
            },
            &error);
        FUZZ_CHECK(started, "the server starts");
        port = server.Port();
    }
    backend::HttpServer server;
    int port = 0;
};

Server& Shared() {
    static Server* server = new Server;
    return *server;
}

// What the server sent back on a connection that sent `bytes` and closed its side.
std::string Exchange(int port, const uint8_t* data, size_t size) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    FUZZ_CHECK(fd >= 0, "a socket opens");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FUZZ_CHECK(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
               "the server takes the connection");
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server closed early: it refused what it read
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        FUZZ_CHECK(left > 0 && poll(&p, 1, left) == 1, "the server answers and closes in time");
        char buffer[8192];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    // The server closed first; a reset leaves neither side waiting out the connection's end.
    linger off{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    close(fd);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& server = Shared();
    std::string answer = Exchange(server.port, data, size);
    // The answer to a HEAD request is its head alone: its length is the body a GET would have had.
    const bool askedHead =
        std::string_view(reinterpret_cast<const char*>(data), size).find("HEAD ") != std::string_view::npos;
    size_t at = 0;
    while (at < answer.size()) {
        size_t end = answer.find("\r\n\r\n", at);
        FUZZ_CHECK(end != std::string::npos, "an answer's head is whole");
        std::string head = answer.substr(at, end + 2 - at);
        FUZZ_CHECK(head.rfind("HTTP/1.1 ", 0) == 0 && head.size() > 12,
                   "an answer starts with its status line");
        int status = std::atoi(head.c_str() + 9);
        if (status == 100) {  // "100 Continue" comes before the request's own answer
            at = end + 4;
            continue;
        }
        FUZZ_CHECK(status >= 200 && status < 600 && status != 500,
                   "the status is an answer, never a failure");
        size_t length = head.find("\r\nContent-Length: ");
        FUZZ_CHECK(length != std::string::npos, "an answer says its length");
        size_t bytes = std::strtoul(head.c_str() + length + 18, nullptr, 10);
        if (askedHead && (end + 4 == answer.size() || answer.compare(end + 4, 9, "HTTP/1.1 ") == 0)) {
            at = end + 4;
            continue;
        }
        FUZZ_CHECK(end + 4 + bytes <= answer.size(), "an answer's body is whole");
        const Envelope body = Envelope::Read(std::string_view(answer).substr(end + 4, bytes));
        FUZZ_CHECK(body.object && body.code == status, "the body is the envelope of the status");
        if (status != 200) FUZZ_CHECK(body.error, "a refusal names its error");
        at = end + 4 + bytes;
    }
    return 0;
}
