#pragma once
// Loopback helpers shared by the tests and the benchmarks: a free port, a connection probe, and a
// redis-server of our own. Header-only, so every test program and benchmark can use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// A loopback port that was free a moment ago: bound, then closed, so nothing listens on it.
inline int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    int port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Whether something accepts connections on the loopback port.
inline bool CanConnectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Call in a child right after fork() (from the main thread), with the parent's pid taken before
// it: the child is killed when the parent ends, however it ends, so no server is left behind.
inline void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // it ended before the line above
}

// A redis-server on a free loopback port, keeping its files in `dir`, stopped when this goes (and
// killed with the program that started it). Url() is empty when it could not start; Missing() says why.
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
                if (CanConnectLoopback(port)) {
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
