// The pooled effects once warm: money pop-ups for a tap on 30 earning blocks (each rises and is
// parked again), and a burst of coin icons flying into the coin display with a leaderboard icon.
// Reports the time of one effect played to its end and the heap allocations and objects created
// per effect.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/ui/CurrencyFlyManager.h"
#include "game/ui/MoneyUIUpManager.h"
#include "game/ui/UiComponents.h"

namespace {

// Dresses a pop-up as a board block does: onto its anchor, with its earning written on it.
struct Block {
    engine::SceneObject* anchor;
    void SetMoneyUpUI(engine::SceneObject* target) {
        target->SetParent(anchor, true);
        target->SetLocalPosition({0, 0, 0});
        target->GetComponent<engine::Text>()->text = "$12.5";
    }
};

struct Effects {
    engine::Runtime runtime;
    std::vector<Block> blocks;
    std::vector<Block*> earning;

    Effects() {
        engine::World& world = runtime.GetWorld();
        game::CoroutineUtils::CreatePersistent(world);
        game::RegisterUiComponents(runtime.GetResources().Components());
        world.Instantiate(*runtime.GetResources().Template("ui/game_canvas"));
        engine::SceneObject* canvas = world.Create("MainUI");
        canvas->AddComponent<engine::Canvas>();
        game::CurrencyFlyManager::Instance().InitUI(
            world.Instantiate(*runtime.GetResources().Template("ui/hud_fly"), canvas));
        engine::SceneObject* pool = world.Create("GamePool");
        pool->SetActive(false);
        engine::SceneObject* templ = world.Create("moneyui", pool);
        templ->AddComponent<engine::RectTransform>();
        templ->AddComponent<engine::Text>();
        game::MoneyUIUpManager::Instance().Init(templ, pool);
        for (int i = 0; i < 30; ++i) {
            engine::SceneObject* a = world.Create("Parent");
            a->SetLocalPosition({0.1f * static_cast<float>(i % 7), 0.1f, 0.2f * static_cast<float>(i / 7)});
            blocks.push_back({a});
        }
        for (Block& b : blocks) earning.push_back(&b);
        for (int i = 0; i < 3; ++i) {
            Tap();
            Burst();
        }
    }
    void Tap() {
        game::MoneyUIUpManager::Instance().DoAnimation(earning);
        runtime.StepFrames(25);  // 0.4 s: every pop-up is parked again
    }
    void Burst() {
        game::CurrencyFlyManager::Instance().MoneyFly();
        game::CurrencyFlyManager::Instance().ChampionsFly({});
        runtime.StepFrames(62);  // both effects have landed
    }
};

template <void (Effects::*Play)()>
void Measure(benchmark::State& state) {
    Effects fx;
    long before = bench::AllocationCount();
    std::size_t objects = fx.runtime.GetWorld().ObjectCount();
    for (auto _ : state) (fx.*Play)();
    long allocations = bench::AllocationCount() - before;
    double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_effect"] = benchmark::Counter(static_cast<double>(allocations) / n);
    state.counters["objects_created"] =
        static_cast<double>(fx.runtime.GetWorld().ObjectCount()) - static_cast<double>(objects);
}

void BM_MoneyPopUpsForATapOn30Blocks(benchmark::State& state) {
    Measure<&Effects::Tap>(state);
}
void BM_CoinBurstAndLeaderboardIcon(benchmark::State& state) {
    Measure<&Effects::Burst>(state);
}

}  // namespace

BENCHMARK(BM_MoneyPopUpsForATapOn30Blocks);
BENCHMARK(BM_CoinBurstAndLeaderboardIcon);
BENCHMARK_MAIN();
