// The scheduler's share of a frame: 50 per-frame loop entries and 200 waiting tasks (frame loops
// and timed loops that keep waiting), and what a warmed frame allocates. Allocations are counted
// by replacing the global operator new for this program.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "game/foundation/CoroutineUtils.h"

namespace {

struct Counter {
    long ticks = 0;
    void Tick() { benchmark::DoNotOptimize(++ticks); }
};

struct Scene {
    engine::Runtime runtime;
    game::CoroutineUtils& s = game::CoroutineUtils::CreatePersistent(runtime.GetWorld());
    Counter counters[50];
    long callbacks = 0;

    Scene(int loops, int tasks) {
        for (int i = 0; i < loops; ++i) s.registLoop(game::LoopAction::Bind<&Counter::Tick>(&counters[i]));
        const float durations[] = {0.1f, 0.25f, 0.5f, 1.0f};
        for (int i = 0; i < tasks; ++i) {
            if (i % 2 == 0)
                s.DelayFrameLoop(1 << 30, 1 + i % 3, [this](int) { ++callbacks; });
            else
                s.DelayLoop(1 << 30, durations[i % 4], [this](int) { ++callbacks; });
        }
        runtime.StepFrames(120);  // warm: every wait list has reached its size
    }
};

void StepFrames(benchmark::State& state, int loops, int tasks) {
    Scene scene(loops, tasks);
    long before = bench::AllocationCount();
    for (auto _ : state) scene.runtime.Step();
    long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["callbacks"] = static_cast<double>(scene.callbacks);
}

void BM_FrameEmpty(benchmark::State& state) {
    StepFrames(state, 0, 0);
}
void BM_FrameWith50LoopsAnd200Tasks(benchmark::State& state) {
    StepFrames(state, 50, 200);
}

// Starting a task allocates its own state only: the task object, plus whatever its callback
// captures beyond the function object's own storage (nothing here).
void BM_StartFrameDelay(benchmark::State& state) {
    Scene scene(0, 0);
    long started = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        scene.s.DelayFrame(1, [&started] { ++started; });
        if (++started % 256 == 0) scene.runtime.Step();
    }
    long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_start"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_StartTimedDelay(benchmark::State& state) {
    Scene scene(0, 0);
    long started = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        scene.s.Delay(0.05f, [&started] { ++started; });
        if (++started % 256 == 0) scene.runtime.Step();
    }
    long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_start"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_FrameEmpty);
BENCHMARK(BM_FrameWith50LoopsAnd200Tasks);
BENCHMARK(BM_StartFrameDelay);
BENCHMARK(BM_StartTimedDelay);
BENCHMARK_MAIN();
