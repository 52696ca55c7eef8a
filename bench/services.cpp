// The analytics fan-out over a long run: every event to the event server (answered at once by a
// stand-in that keeps nothing), Facebook and Firebase. Reports heap allocations per event, and how
// much the process's resident memory grew over the measured events after a warm-up, with the sizes
// of everything that could pile up (held-back events, waiting event posts, in-memory log lines).
// Run once with the services started and once with both failing to start (events held back, up to
// their bound).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameSettings.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "game/services/HTTPClient.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/firebase/FirebaseApp.h"

namespace {

// Answers every post with 200 at the next Poll and forgets it.
class AnsweringHttp final : public engine::HttpClient {
public:
    engine::HttpRequestHandle Post(engine::HttpRequest, engine::HttpCompletion completion) override {
        due_.push_back(std::move(completion));
        return {0, ++generation_};
    }
    bool Cancel(engine::HttpRequestHandle) override { return false; }
    bool IsPending(engine::HttpRequestHandle) const override { return false; }
    void Poll() override {
        delivering_.swap(due_);
        engine::HttpResponse ok;
        ok.status = 200;
        for (auto& c : delivering_) c(ok);
        delivering_.clear();
    }

private:
    std::vector<engine::HttpCompletion> due_, delivering_;
    std::uint32_t generation_ = 0;
};

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

void RunFanOut(benchmark::State& state, bool servicesStart) {
    engine::Runtime runtime({.http = std::make_unique<AnsweringHttp>()});
    auto settings = std::make_unique<game::GameSettings>();
    settings->loginHost = settings->eventHost = "http://127.0.0.1:9";
    runtime.Install(std::move(settings));
    if (!servicesStart) {
        sdk::FacebookSdk::Instance().Configure({.initSucceeds = false});
        sdk::FirebaseApp::Instance().SetDependencyStatus(sdk::FirebaseDependencyStatus::UnavailableOther);
    }
    game::SDKManager::Start();
    runtime.Step();
    // Warm: past every bound (held events, in-memory log lines), a frame every 10 events.
    for (int i = 0; i < 20000; ++i) {
        game::SDKManager::LogEvent("StartVideoAd");
        if (i % 10 == 0) runtime.Step();
    }
    long events = 0;
    long rssBefore = ResidentKiB();
    long before = bench::AllocationCount();
    for (auto _ : state) {
        game::SDKManager::LogEvent("SuccessVideoAd");
        if (++events % 10 == 0) runtime.Step();
    }
    state.counters["allocs_per_event"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(events);
    state.counters["rss_growth_KiB"] = static_cast<double>(ResidentKiB() - rssBefore);
    state.counters["events"] = static_cast<double>(events);
    state.counters["held_facebook"] = static_cast<double>(DeraZezuDOR::FBSDK::GetInstance().held.Size());
    state.counters["held_firebase"] =
        static_cast<double>(DeraZezuDOR::FirebaseSDK::GetInstance().held.Size());
    state.counters["waiting_posts"] =
        static_cast<double>(DeraZezuDOR::HTTPClient::GetInstance().QueuedEvents().size());
    state.counters["log_lines_in_memory"] =
        static_cast<double>(sdk::FacebookSdk::Instance().Log().Recent().size() +
                            sdk::FirebaseApp::Instance().Log().Recent().size());
}

void BM_FanOutStarted(benchmark::State& state) {
    RunFanOut(state, true);
}
void BM_FanOutNeverStarted(benchmark::State& state) {
    RunFanOut(state, false);
}

}  // namespace

BENCHMARK(BM_FanOutStarted)->Iterations(200000);
BENCHMARK(BM_FanOutNeverStarted)->Iterations(200000);
BENCHMARK_MAIN();
