// The main display at work: the shipped screen canvas built by the screen manager, no video ready
// (the video marks' spinners turn every frame), and the UI's draw list collected every frame as a
// renderer would. Reports the time of a steady frame and of one coin change through the display's
// listeners (coin text, the buy button's check), and the heap allocations of each once warmed.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiComponents.h"

namespace {

struct Hud {
    engine::Runtime runtime;
    Hud() {
        game::CoroutineUtils::CreatePersistent(runtime.GetWorld());
        game::RegisterUiComponents(runtime.GetResources().Components());
        runtime.Scenes().LoadScene("ui");
        game::UIManager::Instance()->Init();
        game::GameZone::SetCanAction(true);
        for (int i = 0; i < 120; ++i) Frame();
    }
    std::size_t Frame() {
        runtime.Step();
        return runtime.Ui().DrawList().size();
    }
};

void BM_HudFrame(benchmark::State& state) {
    Hud hud;
    std::size_t items = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(items = hud.Frame());
    long allocations = bench::AllocationCount() - before;
    state.counters["draw_items"] = static_cast<double>(items);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_HudCoinChange(benchmark::State& state) {
    Hud hud;
    game::UserInfo& user = game::UserInfo::GetInstance();
    for (int i = 0; i < 10; ++i) user.UserCoinChange(1.5f, true);
    long before = bench::AllocationCount();
    for (auto _ : state) user.UserCoinChange(1.5f, true);
    long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_change"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_HudFrame);
BENCHMARK(BM_HudCoinChange);
BENCHMARK_MAIN();
