/*
 * Gives each backend test its own small server in process: a temporary folder, a store of the
 * chosen kind and an Api on a clock that only the test moves. BackendTest::SetUp builds the
 * harness; Login and WithScore go through Call, which turns an operation name into a request, and
 * Raw hands that to the Api and parses the answer. Redis tests share one server process and are
 * kept apart by their title ids.
 */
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

#include "tests/support/LocalServers.h"

namespace backend::test {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string of our own.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-backend-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// The order of members matters: the folder exists before the server starts in it and is removed
// only after the server object is destroyed.
struct RedisProcess {
    TempDir dir;
    testsupport::RedisServer server{dir.Path()};
};

RedisProcess& Redis() {
    static RedisProcess process;
    return process;
}

}  // namespace

void EndWithTestProgram(pid_t testProgram) {
    testsupport::EndWithParent(testProgram);
}

std::string RedisUrl() {
    return Redis().server.Url();
}
std::string RedisMissingReason() {
    const std::string& missing = Redis().server.Missing();
    return missing.empty() ? missing : missing + "; Redis back-end tests skipped";
}

std::string UniqueTitle() {
    static std::atomic<int> counter{0};
    // The pid separates test programs running at once, the counter the titles within one: process
    // 4242 gives T4242x0, then T4242x1.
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
    // The lambda holds its own share of the counter, so later calls to Advance reach an Api that
    // is already built.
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
    // Without exceptions, a body that is not JSON becomes a discarded value and the test fails on
    // its own checks.
    reply.body = json::parse(response.body, nullptr, false);
    return reply;
}

Reply ApiHarness::Call(const std::string& operation, const json& body, const std::string& ticket) {
    ApiRequest request;
    // GetTitleData becomes /Client/GetTitleData, while Profile/SetProfileLanguage keeps its own
    // prefix.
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
    // The skip returns from SetUp before a harness exists, and the test body does not run.
    if (GetParam() == "redis" && RedisUrl().empty()) GTEST_SKIP() << RedisMissingReason();
    harness_ = std::make_unique<ApiHarness>(GetParam());
}

}  // namespace backend::test
