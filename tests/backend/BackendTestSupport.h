#pragma once
// Shared helpers for the backend tests: a temporary folder, a redis-server of our own on a free
// loopback port, and a harness that drives the API directly with a fake clock.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/Api.h"
#include "backend/store/Store.h"

namespace backend::test {

using json = nlohmann::json;

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Starts one redis-server for the whole test program (on first use) and stops it at exit.
// Empty when the binary is missing; tests then skip with a message.
std::string RedisUrl();
std::string RedisMissingReason();

// Call in a child right after fork() (from the main thread), with the test program's pid taken
// before it: the child is killed when the test program ends, however it ends. A crashed test then
// leaves no server behind, and none holding the test's output open, which CTest would wait on
// until the time limit.
void EndWithTestProgram(pid_t testProgram);

// A title id no other test uses, so tests sharing one Redis never see each other's keys.
std::string UniqueTitle();

struct Reply {
    int status = 0;
    json body;
    int retryAfter = 0;
    const json& Data() const { return body["data"]; }
    std::string Error() const { return body.value("error", std::string()); }
};

struct Player {
    std::string id, ticket, entityToken, entityId;
};

// "sqlite" or "redis": the back end a parameterised test runs against.
class ApiHarness {
public:
    ApiHarness(const std::string& backendKind, const std::string& title = UniqueTitle());
    ~ApiHarness();

    Reply Call(const std::string& operation, const json& body, const std::string& ticket = "");
    Reply Raw(const ApiRequest& request);
    Player Login(const std::string& device);
    // Logs in and sets one statistic.
    Player WithScore(const std::string& device, int32_t value, const std::string& board = "champions");

    // Rebuilds the API with changed settings (same store, same clock).
    void Configure(const TitleSettings& settings);

    Store& GetStore() { return *store_; }
    Api& GetApi() { return *api_; }
    int64_t Now() const { return *now_; }
    void Advance(int64_t ms) { *now_ += ms; }
    const std::string& Title() const { return title_; }
    const std::string& DataDir() const { return dir_.Path(); }
    const std::string& StoreSpec() const { return spec_; }

private:
    TempDir dir_;
    std::string title_, spec_;
    std::shared_ptr<std::atomic<int64_t>> now_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Api> api_;
};

// Parameterised fixture: GetParam() is "sqlite" or "redis".
class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    ApiHarness& H() { return *harness_; }
    std::unique_ptr<ApiHarness> harness_;
};

std::vector<std::string> BackendKinds();

}  // namespace backend::test
