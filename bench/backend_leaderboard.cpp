// Loopback HTTP benchmark of the local backend server with a board of 1,000,000 accounts:
// GetLeaderboardAroundPlayer next to the cheapest call (GetTitleData: ticket check and a small
// answer), on SQLite and on Redis. A ratio near 1 means rank queries cost nothing extra.
// QUORBITAL_BENCH_ACCOUNTS changes the board size; the Redis runs start their own redis-server
// (skipped when it is not installed). The single-client runs also report the server's CPU time
// per request (server_cpu_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "BackendFixture.h"
#include "LoadClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Run(benchmark::State& state, const std::string& kind, const std::string& path, const std::string& body) {
    bench::SeededServer& fixture = bench::SeededServerOf(kind);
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
