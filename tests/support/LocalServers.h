#pragma once
// Loopback helpers shared by the tests and the benchmarks: a free port, a port held closed, and a
// redis-server of our own. Header-only, so every test program and benchmark can use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace testsupport {

// A loopback port on which nothing listens for as long as this lives: the port stays bound (not
// listening) here, so connections to it are refused and no other program can start listening on it.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
    }
    ~ClosedLoopbackPort() { close(fd_); }
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port that was free a moment ago: bound, then closed, so nothing listens on it.
inline int FreeLoopbackPort() {
    return ClosedLoopbackPort().Port();
}

// The process id the Redis server on the loopback port reports, or -1 while none answers there.
inline pid_t RedisProcessOnLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::string reply;
    const char ask[] = "INFO server\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, ask, sizeof ask - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof ask - 1)) {
        char buffer[4096];
        for (;;) {
            size_t at = reply.find("process_id:");
            if (at != std::string::npos && reply.find("\r\n", at) != std::string::npos) break;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    size_t at = reply.find("process_id:");
    if (at == std::string::npos) return -1;
    return static_cast<pid_t>(std::strtol(reply.c_str() + at + 11, nullptr, 10));
}

// Call in a child right after fork() (from the main thread), with the parent's pid taken before
// it: the child is killed when the parent ends, however it ends, so no server is left behind.
inline void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // it ended before the line above
}

// A redis-server on a free loopback port, keeping its files in `dir`, stopped when this goes (and
// killed with the program that started it). Url() is empty when it could not start; Missing() says why.
// Redis cannot bind port 0, so it gets a port that was free a moment ago and counts as started once
// the server there reports this process's id: another program may take the port meanwhile (this
// one then exits, and another port is tried).
class RedisServer {
public:
    explicit RedisServer(const std::string& dir) {
        const char* binary = "/usr/bin/redis-server";
        if (access(binary, X_OK) != 0) {
            missing_ = "redis-server is not installed (apt-get install redis-server)";
            return;
        }
        for (int attempt = 0; attempt < 5 && url_.empty(); ++attempt) {
            int port = FreeLoopbackPort();
            std::string portText = std::to_string(port);
            std::string log = dir + "/redis.log";
            pid_t self = getpid();
            pid_ = fork();
            if (pid_ == 0) {
                EndWithParent(self);
                execl(binary, binary, "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
                      "--appendonly", "no", "--dir", dir.c_str(), "--loglevel", "warning", "--logfile",
                      log.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int wait = 0; wait < 500; ++wait) {
                if (RedisProcessOnLoopback(port) == pid_) {
                    url_ = "redis://127.0.0.1:" + portText;
                    break;
                }
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // it died (port taken): try another
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (url_.empty() && pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
        if (url_.empty()) missing_ = "redis-server did not start";
    }
    ~RedisServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    const std::string& Url() const { return url_; }
    const std::string& Missing() const { return missing_; }

private:
    pid_t pid_ = -1;
    std::string url_;
    std::string missing_;
};

}  // namespace testsupport
