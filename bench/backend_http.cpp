// The backend server's HTTP layer under load, on loopback, with a board of 1,000,000 accounts:
//  - Connections1000: 1,000 keep-alive connections opened at once, each asking GetTitleData and
//    asking again as soon as it is answered; every one must be answered, none may wait more than
//    100 ms for its first answer (counted from its connect).
//  - Rates32: 32 connections asking as fast as they are answered: a fixed reply from the same HTTP
//    layer (no API work at all), then GetTitleData, then GetLeaderboardAroundPlayer. The ratios to
//    the fixed reply show what the API costs on top of the HTTP layer (goals: 0.8 and 0.5).
// QUORBITAL_BENCH_ACCOUNTS changes the board size, QUORBITAL_BENCH_IO_THREADS and
// QUORBITAL_BENCH_WORKERS the server's threads; the Redis runs start their own redis-server
// (skipped when it is not installed).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "LoadClient.h"
#include "backend/BackendServer.h"
#include "backend/store/Store.h"
#include "tests/support/LocalServers.h"

namespace {

using json = nlohmann::json;

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qb-bench-http-" + name + "-" + std::to_string(getpid())))
        .string();
}

// A redis-server of the benchmark's own, in a folder removed at the end.
struct Redis {
    std::string dir;
    std::string url;
    std::unique_ptr<testsupport::RedisServer> server;
    Redis() : dir(TempPath("redis")) {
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

// A blocking request on a fresh connection; the answer's body, empty on failure.
std::string Post(int port, const std::string& path, const std::string& body, const std::string& ticket = "") {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::string in;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string request = bench::PostRequest(path, body, ticket);
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            int status = 0;
            long length = 0;
            while ((length = bench::detail::AnswerLength(in, &status)) == 0) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                in.append(buffer, static_cast<size_t>(n));
            }
            if (length > 0) in = in.substr(in.find("\r\n\r\n") + 4, static_cast<size_t>(length));
        }
    }
    close(fd);
    return in;
}

// A seeded title served over HTTP, and a server of the same HTTP layer with a fixed reply.
struct Fixture {
    std::string dir, fixedDir, ticket, skip;
    backend::BackendServer server, fixed;

    explicit Fixture(const std::string& kind) {
        dir = TempPath(kind);
        fixedDir = TempPath(kind + "-fixed");
        for (const std::string& d : {dir, fixedDir}) {
            std::filesystem::remove_all(d);
            std::filesystem::create_directories(d);
        }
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
        {
            std::unique_ptr<backend::Store> store = backend::OpenStore(storeUri, dir, "BENCH");
            std::mt19937 rng(1);
            std::uniform_int_distribution<int32_t> values(0, 500000000);
            for (int done = 0; done < accounts;) {
                int n = std::min(100000, accounts - done);
                std::vector<backend::AccountRecord> batch(static_cast<size_t>(n));
                std::vector<int32_t> scores(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    char id[17];
                    snprintf(id, sizeof id, "%016X", done + i + 1);
                    batch[static_cast<size_t>(i)].id = id;
                    batch[static_cast<size_t>(i)].entityId = id;
                    batch[static_cast<size_t>(i)].displayName = "Bench" + std::to_string(done + i);
                    batch[static_cast<size_t>(i)].origination = "Simulated";
                    scores[static_cast<size_t>(i)] = values(rng);
                }
                store->CreateSimulated(batch, "champions", scores);
                done += n;
            }
        }
        backend::BackendOptions options;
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
        backend::BackendOptions fixedOptions = options;
        fixedOptions.dataDir = fixedDir;
        fixedOptions.store = "sqlite";
        fixedOptions.handler = [](const backend::ApiRequest&) {
            backend::ApiResponse response;
            response.body = R"({"code":200,"status":"OK","data":{"Data":{}}})";
            return response;
        };
        if (!fixed.Start(fixedOptions, &error)) {
            skip = error;
            return;
        }
        json login =
            json::parse(Post(server.Port(), "/Client/LoginWithAndroidDeviceID",
                             R"({"TitleId":"BENCH","AndroidDeviceId":"bench","CreateAccount":true})"),
                        nullptr, false);
        if (login.is_discarded()) {
            skip = "login failed";
            return;
        }
        ticket = login["data"]["SessionTicket"];
        // The player sits in the middle of the board.
        Post(server.Port(), "/Client/UpdatePlayerStatistics",
             R"({"Statistics":[{"StatisticName":"champions","Value":250000000}]})", ticket);
    }
    ~Fixture() {
        server.Stop();
        fixed.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        std::filesystem::remove_all(fixedDir, ignored);
    }
};

Fixture& FixtureOf(const std::string& kind) {
    static std::map<std::string, std::unique_ptr<Fixture>> fixtures;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = fixtures[kind];
    if (!slot) {
        // A thousand connections need two descriptors each here (client and server ends).
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        slot = std::make_unique<Fixture>(kind);
    }
    return *slot;
}

const std::string kTitleData = "/Client/GetTitleData";
const std::string kAround = "/Client/GetLeaderboardAroundPlayer";
const std::string kAroundBody = R"({"StatisticName":"champions","MaxResultsCount":10})";

void Connections1000(benchmark::State& state, const std::string& kind) {
    Fixture& fixture = FixtureOf(kind);
    if (!fixture.skip.empty()) {
        state.SkipWithError(fixture.skip.c_str());
        return;
    }
    const int connections = 1000;
    for (auto _ : state) {
        bench::LoadResult r =
            bench::RunLoad(fixture.server.Port(), connections,
                           bench::PostRequest(kTitleData, "{}", fixture.ticket), 3.0, 4, true);
        std::vector<double> first;
        for (double ms : r.firstAnswerMs)
            if (ms >= 0) first.push_back(ms);
        std::sort(first.begin(), first.end());
        size_t served = 0;
        for (uint64_t n : r.answersPerConnection) served += n > 0 ? 1 : 0;
        state.counters["connections"] = connections;
        state.counters["answered"] = static_cast<double>(served);
        state.counters["first_max_ms"] = first.empty() ? -1 : first.back();
        state.counters["first_p50_ms"] = first.empty() ? -1 : first[first.size() / 2];
        state.counters["first_p90_ms"] = first.empty() ? -1 : first[first.size() * 9 / 10];
        state.counters["first_p99_ms"] = first.empty() ? -1 : first[first.size() * 99 / 100];
        state.counters["rps"] = r.Rate();
        state.counters["failures"] = static_cast<double>(r.failures);
    }
}

void Rates32(benchmark::State& state, const std::string& kind) {
    Fixture& fixture = FixtureOf(kind);
    if (!fixture.skip.empty()) {
        state.SkipWithError(fixture.skip.c_str());
        return;
    }
    const int connections = 32, threads = 4, rounds = 4;
    const double slice = 0.75;
    // Alternating slices, so that a busy machine's ups and downs fall on all three alike.
    const std::string requests[3] = {bench::PostRequest(kTitleData, "{}", ""),
                                     bench::PostRequest(kTitleData, "{}", fixture.ticket),
                                     bench::PostRequest(kAround, kAroundBody, fixture.ticket)};
    for (auto _ : state) {
        double answers[3] = {0, 0, 0}, seconds[3] = {0, 0, 0}, failures = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int kind = 0; kind < 3; ++kind) {
                int port = kind == 0 ? fixture.fixed.Port() : fixture.server.Port();
                bench::LoadResult r = bench::RunLoad(port, connections, requests[kind], slice, threads);
                answers[kind] += static_cast<double>(r.answers);
                seconds[kind] += r.seconds;
                failures += static_cast<double>(r.failures);
            }
        }
        double fixed = answers[0] / seconds[0], title = answers[1] / seconds[1],
               around = answers[2] / seconds[2];
        state.counters["fixed_rps"] = fixed;
        state.counters["title_rps"] = title;
        state.counters["around_rps"] = around;
        state.counters["title_ratio"] = title / fixed;
        state.counters["around_ratio"] = around / fixed;
        state.counters["failures"] = failures;
    }
}

}  // namespace

BENCHMARK_CAPTURE(Connections1000, sqlite, std::string("sqlite"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates32, sqlite, std::string("sqlite"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Connections1000, redis, std::string("redis"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates32, redis, std::string("redis"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
