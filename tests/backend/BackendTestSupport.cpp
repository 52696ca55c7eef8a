#include "BackendTestSupport.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace backend::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-backend-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

int FreePort() {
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

bool CanConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

struct RedisProcess {
    pid_t pid = -1;
    std::string url;
    std::string missing;
    std::unique_ptr<TempDir> dir;

    RedisProcess() {
        const char* binary = "/usr/bin/redis-server";
        if (access(binary, X_OK) != 0) {
            missing =
                "redis-server is not installed (apt-get install redis-server); Redis back-end tests skipped";
            return;
        }
        dir = std::make_unique<TempDir>();
        for (int attempt = 0; attempt < 5 && url.empty(); ++attempt) {
            int port = FreePort();
            std::string portText = std::to_string(port);
            std::string log = dir->Path() + "/redis.log";
            pid_t self = getpid();
            pid = fork();
            if (pid == 0) {
                EndWithTestProgram(self);
                execl(binary, binary, "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
                      "--appendonly", "no", "--dir", dir->Path().c_str(), "--loglevel", "warning",
                      "--logfile", log.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int wait = 0; wait < 500; ++wait) {
                if (CanConnect(port)) {
                    url = "redis://127.0.0.1:" + portText;
                    break;
                }
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) break;  // it died (port taken): try another
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (url.empty() && pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                pid = -1;
            }
        }
        if (url.empty()) missing = "redis-server did not start";
    }

    ~RedisProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

RedisProcess& Redis() {
    static RedisProcess process;
    return process;
}

}  // namespace

void EndWithTestProgram(pid_t testProgram) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != testProgram) _exit(1);  // it ended before the line above
}

std::string RedisUrl() {
    return Redis().url;
}
std::string RedisMissingReason() {
    return Redis().missing;
}

std::string UniqueTitle() {
    static std::atomic<int> counter{0};
    return "T" + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

std::vector<std::string> BackendKinds() {
    return {"sqlite", "redis"};
}

ApiHarness::ApiHarness(const std::string& kind, const std::string& title)
    : title_(title), now_(std::make_shared<std::atomic<int64_t>>(1700000000000LL)) {
    spec_ = kind == "redis" ? RedisUrl() : "sqlite";
    store_ = OpenStore(spec_, dir_.Path(), title_);
    Configure(TitleSettings());
}

ApiHarness::~ApiHarness() = default;

void ApiHarness::Configure(const TitleSettings& settings) {
    ApiOptions options;
    options.titleId = title_;
    options.dataDir = dir_.Path();
    options.settings = settings;
    options.settings.maintenanceSeconds = 0;  // tests run housekeeping themselves, at known times
    auto now = now_;
    options.now = [now] { return now->load(); };
    // Slow hashing is the default; tests that choose no cost of their own need not wait for it.
    options.passwordIterations = settings.passwordIterations == TitleSettings().passwordIterations ? 1000 : 0;
    api_ = std::make_unique<Api>(*store_, options);
}

Reply ApiHarness::Raw(const ApiRequest& request) {
    ApiResponse response = api_->Handle(request);
    Reply reply;
    reply.status = response.status;
    reply.retryAfter = response.retryAfterSeconds;
    reply.body = json::parse(response.body, nullptr, false);
    return reply;
}

Reply ApiHarness::Call(const std::string& operation, const json& body, const std::string& ticket) {
    ApiRequest request;
    request.path = operation.find('/') == std::string::npos ? "/Client/" + operation : "/" + operation;
    request.headers["content-type"] = "application/json";
    if (!ticket.empty()) {
        request.headers[operation == "Profile/SetProfileLanguage" ? "x-entitytoken" : "x-authorization"] =
            ticket;
    }
    request.body = body.dump();
    return Raw(request);
}

Player ApiHarness::Login(const std::string& device) {
    Reply r = Call("LoginWithAndroidDeviceID",
                   {{"TitleId", title_}, {"AndroidDeviceId", device}, {"CreateAccount", true}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    Player p;
    p.id = r.Data().value("PlayFabId", "");
    p.ticket = r.Data().value("SessionTicket", "");
    p.entityToken = r.Data()["EntityToken"].value("EntityToken", "");
    p.entityId = r.Data()["EntityToken"]["Entity"].value("Id", "");
    return p;
}

Player ApiHarness::WithScore(const std::string& device, int32_t value, const std::string& board) {
    Player p = Login(device);
    Reply r = Call("UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", board}, {"Value", value}}}}},
                   p.ticket);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return p;
}

void BackendTest::SetUp() {
    if (GetParam() == "redis" && RedisUrl().empty()) GTEST_SKIP() << RedisMissingReason();
    harness_ = std::make_unique<ApiHarness>(GetParam());
}

}  // namespace backend::test
