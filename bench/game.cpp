// The whole headless game: the shipped scene with a full board of earning blocks, the automatic
// pulse or the robot finger tapping every sixth frame. Reports the time per frame, the ratio of
// game time to real time, and the heap allocations per frame once warm.

#include <benchmark/benchmark.h>

#include <string>

#include "app/GameSession.h"
#include "app/scenario/Script.h"
#include "bench/AllocationCounter.h"
#include "game/board/GameModelManager.h"
#include "game/play/RobotFingerManager.h"

namespace {

// Rows 0 to 5 open and filled with value-1 blocks, so every block earns and every row is full.
std::string FullBoardScript() {
    std::string keys = "[", xs = "[", ys = "[";
    bool first = true;
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x < 7; ++x) {
            if (!first) keys += ",", xs += ",", ys += ",";
            first = false;
            keys += "1";
            xs += std::to_string(x);
            ys += std::to_string(y);
        }
    return "pref text mapunlockskey [\"Lock_0\",\"Lock_1\",\"Lock_2\",\"Lock_3\",\"Lock_4\"]\n"
           "pref text mapblockskey " +
           keys + "]\npref text mapblocksposx " + xs + "]\npref text mapblocksposy " + ys + "]\n";
}

void RunGame(benchmark::State& state, bool robotFinger) {
    std::string error;
    auto script = quorbital::ParseScript(FullBoardScript(), "bench", error);
    quorbital::GameSessionDesc desc;
    desc.memoryStore = true;
    desc.prefs = script->prefs;
    quorbital::GameSession session(std::move(desc));
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Runtime& runtime = session.GetRuntime();
    runtime.StepFrames(600);  // warm: pools of pipes, coins and pop-ups grow to their steady size
    if (robotFinger) game::RobotFingerManager::Instance().RobotStart(1e9f);
    runtime.StepFrames(600);
    long frames = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        runtime.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
    state.counters["earning_blocks"] =
        static_cast<double>(game::GameModelManager::Instance().mapEnableMoneyBlocks.size());
    // Game seconds per real second: each frame is 1/60 s of game time.
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}

void BM_GameFullBoardPulse(benchmark::State& state) {
    RunGame(state, false);
}
void BM_GameFullBoardRobotFinger(benchmark::State& state) {
    RunGame(state, true);
}

BENCHMARK(BM_GameFullBoardPulse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFullBoardRobotFinger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
