// The advertising machinery per frame: the simulated network's delivery point and the automatic
// interstitial schedule, while it counts down and while it keeps trying without fill (an attempt
// and a load request every 5 frames, a failed load every few seconds). Reports heap allocations
// per frame once warm. Also the cost of one whole rewarded video: the request, its notices, the
// impression report and the revenue milestones.

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "game/ads/GameAutoAdsManager.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameZone.h"
#include "sdk/ads/AdNetwork.h"

namespace {

struct Schedule : engine::ComponentOf<Schedule> {
    void Update() override { game::GameAutoAdsManager::Instance().Update(); }
};

void RunSchedule(benchmark::State& state, bool fill) {
    engine::Runtime runtime;
    sdk::AdNetworkSettings s;
    s.fill = fill;
    sdk::AdNetwork::Instance().Configure(s);
    game::SDKManager::Start();
    game::GameAutoAdsManager::Instance().Init();
    runtime.GetWorld().Create("driver")->AddComponent<Schedule>();
    // Warm: without fill, past the countdowns into the attempts; with fill, a while of counting.
    runtime.StepFrames(fill ? 600 : 18300);
    long frames = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        runtime.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
    state.counters["load_requests"] =
        static_cast<double>(sdk::AdNetwork::Instance().CallCount(sdk::AdNetwork::Op::LoadInterstitial));
}

void BM_AdScheduleCounting(benchmark::State& state) {
    RunSchedule(state, true);
}
void BM_AdScheduleTryingWithoutFill(benchmark::State& state) {
    RunSchedule(state, false);
}

void BM_RewardedVideoRoundTrip(benchmark::State& state) {
    engine::Runtime runtime;
    sdk::AdNetworkSettings s;
    s.rewardedLoadSeconds = 0;
    sdk::AdNetwork::Instance().Configure(s);
    game::SDKManager::Start();
    runtime.Step();
    long videos = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        game::GameZone::ShowISRewardVideo([](bool) {});
        runtime.Step();  // the video's notices
        runtime.Step();  // the next video is ready
        ++videos;
    }
    state.counters["allocs_per_video"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(videos));
}

BENCHMARK(BM_AdScheduleCounting)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AdScheduleTryingWithoutFill)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RewardedVideoRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
