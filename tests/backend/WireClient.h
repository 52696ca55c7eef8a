#pragma once
// A loopback HTTP/1.1 client for the server tests that shows the wire as it is: raw bytes out,
// whole answers in (or the connection's end), nothing retried or repaired behind the test's back.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace backend::test {

struct WireAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class WireConnection {
public:
    explicit WireConnection(int port);  // connects to 127.0.0.1:port; Connected() tells
    ~WireConnection();
    WireConnection(const WireConnection&) = delete;
    WireConnection& operator=(const WireConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(const std::string& bytes);
    // The next whole answer, or nothing when the connection ends or `waitMs` pass first.
    // With `interim`, a 100 Continue counts as an answer too.
    std::optional<WireAnswer> Read(int waitMs = 5000, bool interim = false);
    // True when the server ends the connection within `waitMs`; answers on the way are dropped.
    bool Closed(int waitMs = 5000);
    // Every byte until the server ends the connection (or `waitMs` pass).
    std::string Rest(int waitMs = 5000);
    void ShutdownWrite();

private:
    bool Fill(int waitMs);  // false: closed or nothing within waitMs
    int fd_ = -1;
    bool ended_ = false;
    std::string in_;
};

// One POST on a fresh connection (the header X-Authorization is sent when `ticket` is not empty).
std::optional<WireAnswer> Post(int port, const std::string& path, const std::string& body,
                               const std::string& ticket = "",
                               const std::string& contentType = "application/json");
// The bytes of that POST, for tests that send it themselves.
std::string PostBytes(const std::string& path, const std::string& body, const std::string& ticket = "",
                      const std::string& contentType = "application/json");

}  // namespace backend::test
