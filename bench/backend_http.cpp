// The backend server's HTTP layer under load, on loopback, with a board of 1,000,000 accounts:
//  - Connections1000: 1,000 keep-alive connections opened at once, each asking GetTitleData and
//    asking again as soon as it is answered; every one must be answered, none may wait more than
//    100 ms for its first answer (counted from its connect).
//  - Rates32: 32 connections asking as fast as they are answered: a fixed reply from the same HTTP
//    layer (no API work at all), then GetTitleData, then GetLeaderboardAroundPlayer. The ratios to
//    the fixed reply show what the API costs on top of the HTTP layer (goals: 0.8 and 0.5).
//    Rates8 and Rates1 do the same with 8 connections and with one.
// QUORBITAL_BENCH_ACCOUNTS changes the board size, QUORBITAL_BENCH_IO_THREADS and
// QUORBITAL_BENCH_WORKERS the server's threads; the Redis runs start their own redis-server
// (skipped when it is not installed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "BackendFixture.h"
#include "LoadClient.h"

namespace {

// The seeded title, and a server of the same HTTP layer and threads with a fixed reply.
struct Fixture {
    bench::SeededServer& seeded;
    backend::BackendServer& server;
    std::string fixedDir, ticket, skip;
    backend::BackendServer fixed;

    explicit Fixture(const std::string& kind)
        : seeded(bench::SeededServerOf(kind)),
          server(seeded.server),
          ticket(seeded.ticket),
          skip(seeded.skip) {
        if (!skip.empty()) return;
        fixedDir = bench::BenchTempPath(kind + "-fixed");
        std::filesystem::remove_all(fixedDir);
        std::filesystem::create_directories(fixedDir);
        backend::BackendOptions fixedOptions = seeded.options;
        fixedOptions.dataDir = fixedDir;
        fixedOptions.store = "sqlite";
        fixedOptions.handler = [](const backend::ApiRequest&) {
            backend::ApiResponse response;
            response.body = R"({"code":200,"status":"OK","data":{"Data":{}}})";
            return response;
        };
        std::string error;
        if (!fixed.Start(fixedOptions, &error)) skip = error;
    }
    ~Fixture() {
        fixed.Stop();
        std::error_code ignored;
        if (!fixedDir.empty()) std::filesystem::remove_all(fixedDir, ignored);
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

const std::string kTitleData = "/Client/GetTitleData";
const std::string kAround = "/Client/GetLeaderboardAroundPlayer";
const std::string kAroundBody = R"({"StatisticName":"champions","MaxResultsCount":10})";

// `fixedReply`: the same load on the fixed reply, so the first-answer wait of the HTTP layer
// (and of this load client) shows apart from the API's.
void Connections1000(benchmark::State& state, const std::string& kind, bool fixedReply) {
    Fixture& fixture = FixtureOf(kind);
    if (!fixture.skip.empty()) {
        state.SkipWithError(fixture.skip.c_str());
        return;
    }
    const int connections = 1000;
    for (auto _ : state) {
        bench::LoadResult r =
            bench::RunLoad(fixedReply ? fixture.fixed.Port() : fixture.server.Port(), connections,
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
        // Where the slowest first answers waited: for the connect, or for the request to go out.
        auto slowest = [](std::vector<double> ms) {
            std::sort(ms.begin(), ms.end());
            return ms.empty() ? -1 : ms.back();
        };
        state.counters["connected_max_ms"] = slowest(r.connectedMs);
        state.counters["sent_max_ms"] = slowest(r.firstSentMs);
        state.counters["rps"] = r.Rate();
        state.counters["failures"] = static_cast<double>(r.failures);
    }
}

void Rates(benchmark::State& state, const std::string& kind, int connections) {
    Fixture& fixture = FixtureOf(kind);
    if (!fixture.skip.empty()) {
        state.SkipWithError(fixture.skip.c_str());
        return;
    }
    const int threads = 4, rounds = 4;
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

void Rates1(benchmark::State& state, const std::string& kind) {
    Rates(state, kind, 1);
}
void Rates8(benchmark::State& state, const std::string& kind) {
    Rates(state, kind, 8);
}
void Rates32(benchmark::State& state, const std::string& kind) {
    Rates(state, kind, 32);
}

}  // namespace

BENCHMARK_CAPTURE(Connections1000, sqlite, std::string("sqlite"), false)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Connections1000, fixed, std::string("sqlite"), true)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates32, sqlite, std::string("sqlite"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates8, sqlite, std::string("sqlite"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates1, sqlite, std::string("sqlite"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Connections1000, redis, std::string("redis"), false)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Rates32, redis, std::string("redis"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
