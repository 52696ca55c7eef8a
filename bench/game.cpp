// The whole headless game: the shipped scene with a full board of earning blocks, the automatic
// pulse or the robot finger tapping every sixth frame. Reports the time per frame, the ratio of
// game time to real time, and the heap allocations per frame once warm.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "app/scenario/Script.h"
#include "bench/AllocationCounter.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "game/ads/GameAutoAdsManager.h"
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

// One measured frame, kept out of line so that a profiler can count only the warmed frames:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*' build/bench/bench_game …
[[gnu::noinline]] void MeasuredFrame(engine::Runtime& runtime) {
    runtime.Step();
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
    // And past the first interstitial: its revenue is the store's first value under its key, a
    // one-off of the game's life. The measured frames see the next ones, every five minutes.
    runtime.StepFrames((game::GameAutoAdsManager::Time_InterstitialAd + 30) * 60);
    long frames = 0;
    long before = bench::AllocationCount();
    for (auto _ : state) {
        MeasuredFrame(runtime);
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
    state.counters["earning_blocks"] =
        static_cast<double>(game::GameModelManager::Instance().EarningBlocks().size());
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

// The start of a game from a damaged store: from opening the store file to the end of the first
// frame. Goal: under 1 s for any store of 10 MB or less.
void RunStart(benchmark::State& state, const std::string& dir) {
    const auto fileBytes = std::filesystem::file_size(std::filesystem::path(dir) / "prefs.sqlite");
    double slowest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        quorbital::GameSessionDesc desc;
        desc.dataDir = dir;
        quorbital::GameSession session(std::move(desc));
        std::string error;
        if (!session.Start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        session.GetRuntime().Step();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > slowest) slowest = seconds;
        state.SetIterationTime(seconds);
        state.counters["blocks_placed"] =
            static_cast<double>(game::GameModelManager::Instance().BoardBlocks().size());
    }
    state.counters["store_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["slowest_s"] = slowest;
    state.counters["goal_s"] = 1.0;
    std::filesystem::remove_all(dir);
}

std::string TempDir() {
    char pattern[] = "/tmp/quorbital-bench-start-XXXXXX";
    return mkdtemp(pattern);
}

// Saved board lists of `entries` value-1 blocks cycling over every cell of rows 0 to 7, far more
// than fit; 1,700,000 entries make a store of about 10 MB.
void BM_GameStartHugeSavedBoard(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    const std::string dir = TempDir();
    {
        std::string keys = "[", xs = "[", ys = "[";
        for (int i = 0; i < entries; ++i) {
            const char* sep = i ? "," : "";
            keys += sep + std::string("1");
            xs += sep + std::to_string(i % 7);
            ys += sep + std::to_string(i / 7 % 8);
        }
        engine::SqlitePreferenceStore store({.dataDir = dir});
        store.SetString("mapblockskey", keys + "]");
        store.SetString("mapblocksposx", xs + "]");
        store.SetString("mapblocksposy", ys + "]");
        store.Flush();
    }
    RunStart(state, dir);
}

// About 10 MB of other damage: an unlock list of a million keys, waiting slots of a million values
// and a text where the coins belong.
void BM_GameStartHugeOtherLists(benchmark::State& state) {
    const std::string dir = TempDir();
    {
        std::string unlocks = "[", slots = "[";
        for (int i = 0; i < 700000; ++i)
            unlocks += (i ? ",\"Lock_" : "\"Lock_") + std::to_string(i % 5) + "\"";
        for (int i = 0; i < 1000000; ++i) slots += (i ? ",4" : "4");
        engine::SqlitePreferenceStore store({.dataDir = dir});
        store.SetString("mapunlockskey", unlocks + "]");
        store.SetString("notmapblockskey", slots + "]");
        store.SetString("coin", std::string(1000000, '9'));
        store.Flush();
    }
    RunStart(state, dir);
}

// About 10 MB in 140,000 keys the game does not know.
void BM_GameStartManyKeys(benchmark::State& state) {
    const std::string dir = TempDir();
    {
        engine::SqlitePreferenceStore store({.dataDir = dir});
        store.BeginWriteGroup();
        for (int i = 0; i < 140000; ++i)
            store.SetString("stray key " + std::to_string(i), "some stray value");
        store.EndWriteGroup();
        store.Flush();
    }
    RunStart(state, dir);
}

BENCHMARK(BM_GameStartManyKeys)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GameStartHugeOtherLists)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GameStartHugeSavedBoard)
    ->Arg(0)
    ->Arg(40000)
    ->Arg(200000)
    ->Arg(1700000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GameFullBoardPulse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFullBoardRobotFinger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
