#pragma once
// The backend benchmarks' shared set-up: a title whose "champions" board holds 1,000,000 simulated
// players (QUORBITAL_BENCH_ACCOUNTS changes it), served over HTTP on SQLite or on a redis-server of
// the benchmark's own, and one logged-in player in the middle of the board. Each kind is made once
// per program and kept until it exits.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "LoadClient.h"
#include "backend/BackendServer.h"
#include "backend/store/Store.h"
#include "tests/support/LocalServers.h"

namespace bench {

// Removes the folders that benchmark runs which ended without cleaning up (killed, timed out) left
// behind: the ones named after a process that no longer runs.
inline void RemoveFoldersOfEndedRuns() {
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dash = name.rfind('-');
        if (name.rfind("qb-bench-", 0) != 0 || dash == std::string::npos) continue;
        char* end = nullptr;
        const long pid = strtol(name.c_str() + dash + 1, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

inline std::string BenchTempPath(const std::string& name) {
    static const bool swept = (RemoveFoldersOfEndedRuns(), true);
    (void)swept;
    return (std::filesystem::temp_directory_path() / ("qb-bench-" + name + "-" + std::to_string(getpid())))
        .string();
}

// A redis-server of the benchmark's own, in a folder removed at the end.
struct BenchRedis {
    std::string dir;
    std::string url;
    std::unique_ptr<testsupport::RedisServer> server;
    BenchRedis() : dir(BenchTempPath("redis")) {
        std::filesystem::create_directories(dir);
        server = std::make_unique<testsupport::RedisServer>(dir);
        url = server->Url();
    }
    ~BenchRedis() {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

struct SeededServer {
    std::string dir, ticket;
    std::string skip;                 // why the benchmarks of this kind cannot run; empty when they can
    backend::BackendOptions options;  // what the server was started with (for servers next to it)
    backend::BackendServer server;

    explicit SeededServer(const std::string& kind) {
        dir = BenchTempPath(kind);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string storeUri = "sqlite";
        if (kind == "redis") {
            static BenchRedis redis;
            if (redis.url.empty()) {
                skip = "redis-server is not installed";
                return;
            }
            storeUri = redis.url;
        }
        int accounts = 1000000;
        if (const char* env = getenv("QUORBITAL_BENCH_ACCOUNTS")) accounts = atoi(env);
        auto started = std::chrono::steady_clock::now();
        {
            std::unique_ptr<backend::Store> store = backend::OpenStore(storeUri, dir, "BENCH");
            std::mt19937 rng(1);
            std::uniform_int_distribution<int32_t> values(0, 500000000);
            for (int done = 0; done < accounts;) {
                int n = std::min(100000, accounts - done);
                std::vector<backend::AccountRecord> batch(static_cast<size_t>(n));
                std::vector<int32_t> scores(static_cast<size_t>(n));
                for (size_t i = 0; i < batch.size(); ++i) {
                    char id[17];
                    snprintf(id, sizeof id, "%016X", done + static_cast<int>(i) + 1);
                    batch[i].id = id;
                    batch[i].entityId = id;
                    batch[i].displayName = "Bench" + std::to_string(done + static_cast<int>(i));
                    batch[i].origination = "Simulated";
                    scores[i] = values(rng);
                }
                store->CreateSimulated(batch, "champions", scores);
                done += n;
            }
        }
        fprintf(stderr, "%s: seeded %d accounts in %.1f s\n", kind.c_str(), accounts,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        options.port = 0;
        options.dataDir = dir;
        options.store = storeUri;
        options.titleId = "BENCH";
        options.rivals = 0;
        options.rivalGrowthSeconds = 0;
        if (const char* env = getenv("QUORBITAL_BENCH_IO_THREADS")) options.ioThreads = atoi(env);
        if (const char* env = getenv("QUORBITAL_BENCH_WORKERS")) options.threads = atoi(env);
        backend::TitleSettings settings;
        settings.statisticUpdatesPerWindow = 1000000;
        options.settings = settings;
        std::string error;
        if (!server.Start(options, &error)) {
            skip = error;
            return;
        }
        BlockingConnection client(server.Port());
        std::string login;
        if (client.Send(
                PostRequest("/Client/LoginWithAndroidDeviceID",
                            R"({"TitleId":"BENCH","AndroidDeviceId":"bench","CreateAccount":true})", ""),
                &login) != 200) {
            skip = "login failed";
            return;
        }
        ticket = nlohmann::json::parse(login)["data"]["SessionTicket"];
        client.Send(PostRequest("/Client/UpdatePlayerStatistics",
                                R"({"Statistics":[{"StatisticName":"champions","Value":250000000}]})",
                                ticket));
    }
    ~SeededServer() {
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// The seeded server of `kind` ("sqlite" or "redis"), made on first use. Raises this process's
// descriptor limit first: many connections need two each here (client and server ends).
inline SeededServer& SeededServerOf(const std::string& kind) {
    static std::map<std::string, std::unique_ptr<SeededServer>> servers;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = servers[kind];
    if (!slot) {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        slot = std::make_unique<SeededServer>(kind);
    }
    return *slot;
}

}  // namespace bench
