// The UI's per-frame and per-press costs on a HUD-sized tree (two canvases, 300 objects), and the
// cost of loading the board scene from its file. Reports heap allocations per call once warmed
// (the global operator new is replaced to count them): building the draw list and hit-testing
// must allocate nothing once the buffers have grown.

#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"

namespace {

using namespace engine;

// Rows of buttons with a face image and a title each, over a game canvas of plain marks.
void BuildHud(World& world) {
    SceneObject* game = world.Create("GameCanvas");
    game->AddComponent<Canvas>()->sortOrder = 0;
    for (int i = 0; i < 60; ++i) {
        SceneObject* mark = world.Create("mark" + std::to_string(i), game);
        mark->AddComponent<RectTransform>()->sizeDelta = {80, 80};
        mark->SetLocalPosition({-400.0f + (i % 10) * 90.0f, -600.0f + (i / 10) * 90.0f, 0});
        mark->AddComponent<Image>()->raycastTarget = false;
    }
    SceneObject* screen = world.Create("UICanvas");
    screen->AddComponent<Canvas>()->sortOrder = 1;
    for (int i = 0; i < 80; ++i) {
        SceneObject* button = world.Create("btn" + std::to_string(i), screen);
        auto* rt = button->AddComponent<RectTransform>();
        rt->sizeDelta = {100, 60};
        button->SetLocalPosition({-450.0f + (i % 8) * 120.0f, 200.0f + (i / 8) * 70.0f, 0});
        button->AddComponent<Button>();
        SceneObject* face = world.Create("Normal", button);
        face->AddComponent<Image>();
        SceneObject* title = world.Create("Title", button);
        title->AddComponent<Text>()->text = "$100";
    }
}

void BM_UiDrawList(benchmark::State& state) {
    Runtime runtime;
    BuildHud(runtime.GetWorld());
    runtime.Ui().DrawList();  // warm the buffers
    long before = bench::AllocationCount();
    std::size_t items = 0;
    for (auto _ : state) {
        items = runtime.Ui().DrawList().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["allocs/call"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiDrawList);

void BM_UiHitTest(benchmark::State& state) {
    Runtime runtime;
    BuildHud(runtime.GetWorld());
    runtime.Ui().Raycast({540, 960});
    long before = bench::AllocationCount();
    float x = 0;
    for (auto _ : state) {
        x = x > 1080 ? 0 : x + 7;
        benchmark::DoNotOptimize(runtime.Ui().Raycast({x, 1400}));
    }
    state.counters["allocs/call"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiHitTest);

// The board scene from assets/: read, parse, build aside, swap in.
void BM_LoadBoardScene(benchmark::State& state) {
    Runtime runtime;
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!runtime.Scenes().LoadScene("board")) {
            state.SkipWithError("assets/scenes/board.json did not load");
            break;
        }
        objects = runtime.GetWorld().ObjectCount();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadBoardScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
