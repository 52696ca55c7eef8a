// Loopback HTTP benchmark of the local backend server with a board of 1,000,000 accounts:
// GetLeaderboardAroundPlayer next to the cheapest call (GetTitleData: ticket check and a small
// answer), on SQLite and on Redis. A ratio near 1 means rank queries cost nothing extra.
// QUORBITAL_BENCH_ACCOUNTS changes the board size; the Redis runs start their own redis-server
// (skipped when it is not installed). The single-client runs also report the server's CPU time
// per request (server_cpu_us).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "LoadClient.h"
#include "backend/BackendServer.h"
#include "backend/Crypto.h"
#include "backend/store/Store.h"
#include "tests/support/LocalServers.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A redis-server of the benchmark's own, in a folder removed at the end.
struct Redis {
    std::string dir;
    std::string url;
    std::unique_ptr<testsupport::RedisServer> server;
    Redis()
        : dir((std::filesystem::temp_directory_path() / ("qb-bench-redis-" + std::to_string(getpid())))
                  .string()) {
        std::filesystem::create_directories(dir);
        server = std::make_unique<testsupport::RedisServer>(dir);
        url = server->Url();
    }
    ~Redis() {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// One seeded title served over HTTP.
struct Fixture {
    std::string dir;
    backend::BackendServer server;
    std::string ticket;
    std::string skip;

    explicit Fixture(const std::string& kind) {
        dir = (std::filesystem::temp_directory_path() / ("qb-bench-" + kind + "-" + std::to_string(getpid())))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string storeUri = "sqlite";
        if (kind == "redis") {
            static Redis redis;
            if (redis.url.empty()) {
                skip = "redis-server is not installed";
                return;
            }
            storeUri = redis.url;
        }
        int accounts = 1000000;
        if (const char* env = getenv("QUORBITAL_BENCH_ACCOUNTS")) accounts = atoi(env);
        auto started = Clock::now();
        {
            std::unique_ptr<backend::Store> store = backend::OpenStore(storeUri, dir, "BENCH");
            std::mt19937 rng(1);
            std::uniform_int_distribution<int32_t> values(0, 500000000);
            for (int done = 0; done < accounts;) {
                int n = std::min(100000, accounts - done);
                std::vector<backend::AccountRecord> batch(n);
                std::vector<int32_t> scores(n);
                for (int i = 0; i < n; ++i) {
                    char id[17];
                    snprintf(id, sizeof id, "%016X", done + i + 1);
                    batch[i].id = id;
                    batch[i].entityId = id;
                    batch[i].displayName = "Bench" + std::to_string(done + i);
                    batch[i].origination = "Simulated";
                    scores[i] = values(rng);
                }
                store->CreateSimulated(batch, "champions", scores);
                done += n;
            }
        }
        fprintf(stderr, "%s: seeded %d accounts in %.1f s\n", kind.c_str(), accounts,
                std::chrono::duration<double>(Clock::now() - started).count());
        backend::BackendOptions options;
        options.port = 0;
        options.dataDir = dir;
        options.store = storeUri;
        options.titleId = "BENCH";
        options.rivals = 0;
        options.rivalGrowthSeconds = 0;
        backend::TitleSettings settings;
        settings.statisticUpdatesPerWindow = 1000000;
        options.settings = settings;
        std::string error;
        if (!server.Start(options, &error)) {
            skip = error;
            return;
        }
        bench::BlockingConnection client(server.Port());
        std::string login;
        client.Send(
            bench::PostRequest("/Client/LoginWithAndroidDeviceID",
                               R"({"TitleId":"BENCH","AndroidDeviceId":"bench","CreateAccount":true})", ""),
            &login);
        ticket = json::parse(login)["data"]["SessionTicket"];
        // The player sits in the middle of the board.
        client.Send(bench::PostRequest("/Client/UpdatePlayerStatistics",
                                       R"({"Statistics":[{"StatisticName":"champions","Value":250000000}]})",
                                       ticket));
    }
    ~Fixture() {
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Fixture& FixtureOf(const std::string& kind) {
    static std::map<std::string, std::unique_ptr<Fixture>> fixtures;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = fixtures[kind];
    if (!slot) slot = std::make_unique<Fixture>(kind);
    return *slot;
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Run(benchmark::State& state, const std::string& kind, const std::string& path, const std::string& body) {
    Fixture& fixture = FixtureOf(kind);
    if (!fixture.skip.empty()) {
        state.SkipWithError(fixture.skip.c_str());
        return;
    }
    bench::BlockingConnection client(fixture.server.Port());
    std::string request = bench::PostRequest(path, body, fixture.ticket);
    std::string answer;
    std::vector<double> latencies;
    latencies.reserve(100000);
    double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
           clientStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        auto start = Clock::now();
        int status = client.Send(request, &answer);
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (status != 200) {
            fprintf(stderr, "request failed: %d %s\n", status, answer.c_str());
            state.SkipWithError("request failed");
            break;
        }
    }
    if (latencies.empty()) return;
    if (state.threads() == 1) {
        // The server runs in this process: its CPU is the process's less this client thread's.
        double server = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart -
                        (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - clientStart);
        state.counters["server_cpu_us"] = server * 1e6 / static_cast<double>(latencies.size());
    }
    std::sort(latencies.begin(), latencies.end());
    double p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["p99_us"] = benchmark::Counter(p99, benchmark::Counter::kAvgThreads);
    state.counters["rps"] =
        benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
}

void AroundPlayer(benchmark::State& state, const std::string& kind) {
    Run(state, kind, "/Client/GetLeaderboardAroundPlayer",
        R"({"StatisticName":"champions","MaxResultsCount":10})");
}
void Cheapest(benchmark::State& state, const std::string& kind) {
    Run(state, kind, "/Client/GetTitleData", "{}");
}
void TopThree(benchmark::State& state, const std::string& kind) {
    Run(state, kind, "/Client/GetLeaderboard",
        R"({"StatisticName":"champions","StartPosition":0,"MaxResultsCount":3})");
}
void DeepPage(benchmark::State& state, const std::string& kind) {
    Run(state, kind, "/Client/GetLeaderboard",
        R"({"StatisticName":"champions","StartPosition":777777,"MaxResultsCount":10})");
}

}  // namespace

#define QB_BENCH(fn, kind)                                                        \
    BENCHMARK_CAPTURE(fn, kind, std::string(#kind))->UseRealTime()->MinTime(2.0); \
    BENCHMARK_CAPTURE(fn, kind, std::string(#kind))->UseRealTime()->MinTime(2.0)->Threads(8)

QB_BENCH(Cheapest, sqlite);
QB_BENCH(AroundPlayer, sqlite);
QB_BENCH(TopThree, sqlite);
QB_BENCH(DeepPage, sqlite);
QB_BENCH(Cheapest, redis);
QB_BENCH(AroundPlayer, redis);
QB_BENCH(TopThree, redis);
QB_BENCH(DeepPage, redis);

BENCHMARK_MAIN();
