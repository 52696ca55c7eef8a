// The windowed start, from nothing to the first frame on the screen (run it under Xvfb): the
// window and its GL context, the renderer with its shaders and the font atlas, the game session
// with the boot scene, and its first frame rendered, presented and finished. The login goes to a
// backend server that is already up, as on a later start; the store is in memory.
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_render_start
//
// BM_WindowedStartToFirstFrame keeps the font atlas cache of earlier starts, as every start but
// the very first does; BM_WindowedStartToFirstFrameColdCache empties it before each start.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "backend/BackendServer.h"
#include "engine/platform/desktop/DesktopApp.h"
#include "engine/platform/desktop/DesktopPlatform.h"
#include "engine/platform/desktop/Gl.h"

namespace {

constexpr double kGoalSeconds = 0.25;

void RunWindowedStarts(benchmark::State& state, bool coldCache) {
    if (!engine::desktop::DisplayAvailable()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "quorbital-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string cacheDir = dir + "/cache";
    backend::BackendServer server;
    backend::BackendOptions serverOptions;
    serverOptions.port = 0;
    serverOptions.dataDir = dir + "/server";
    std::string error;
    if (!server.Start(serverOptions, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // One start: the seconds it took to the first finished frame, or a negative number on failure.
    auto start = [&]() -> double {
        auto begin = std::chrono::steady_clock::now();
        engine::RuntimeDesc desc;
        engine::desktop::DesktopArgs args;
        args.window.title = "start";
        args.window.cacheDir = cacheDir;
        if (!engine::desktop::UseDesktop(desc, args)) {
            error = "no window could be opened";
            return -1;
        }
        quorbital::GameSessionDesc session;
        session.memoryStore = true;
        session.boot = true;
        session.backendUrl = server.Url();
        session.runtime = std::move(desc);
        quorbital::GameSession game(std::move(session));
        if (!game.Start(error)) return -1;
        game.GetRuntime().Step();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    // One start before the measured ones fills the cache (and the driver's own caches).
    if (start() < 0) state.SkipWithError(error.c_str());
    double total = 0;
    long starts = 0;
    for (auto _ : state) {
        if (coldCache) std::filesystem::remove_all(cacheDir);
        double seconds = start();
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++starts;
    }
    server.Stop();
    std::filesystem::remove_all(dir);
    if (starts) {
        state.counters["start_s"] = total / static_cast<double>(starts);
        state.counters["ratio_of_goal"] = total / static_cast<double>(starts) / kGoalSeconds;
    }
}

void BM_WindowedStartToFirstFrame(benchmark::State& state) {
    RunWindowedStarts(state, false);
}
void BM_WindowedStartToFirstFrameColdCache(benchmark::State& state) {
    RunWindowedStarts(state, true);
}

}  // namespace

BENCHMARK(BM_WindowedStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowedStartToFirstFrameColdCache)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
