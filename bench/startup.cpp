// From the start of the game program to its first interactive frame (the board open to the
// pointer): the boot scene, the device login over loopback, the bar's 50 frames and the game
// scene's start, stepped as the headless runner steps them. Reports the real time per start and,
// as counters, the frames and the game time it took (the bar alone is 50 frames, 0.83 s).
//
// BM_StartWithEmbeddedServer includes starting the local backend server in the process (a fresh
// title with its rivals); BM_StartAgainstRunningServer logs in to a server that is already up, as a
// later start does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "app/HeadlessRun.h"
#include "backend/BackendServer.h"
#include "game/core/GameZone.h"

namespace {

// Steps until the first frame after which the board takes pointer input; the frames stepped, or -1.
long long StepToFirstInteractiveFrame(quorbital::GameSession& session, int limit) {
    engine::Runtime& runtime = session.GetRuntime();
    for (int i = 0; i < limit; ++i) {
        quorbital::WaitForBackend(runtime);
        runtime.Step();
        if (session.InGameScene() && game::GameZone::CanAction()) return runtime.Clock().FrameCount();
    }
    return -1;
}

void RunStarts(benchmark::State& state, const std::string& backendUrl) {
    long long frames = 0, bootFrames = 0;
    std::unique_ptr<quorbital::GameSession> previous;
    for (auto _ : state) {
        // The last start's end (its server's stop) is not part of this start.
        state.PauseTiming();
        previous.reset();
        state.ResumeTiming();
        quorbital::GameSessionDesc desc;
        desc.memoryStore = true;
        desc.boot = true;
        desc.backendUrl = backendUrl;
        previous = std::make_unique<quorbital::GameSession>(std::move(desc));
        quorbital::GameSession& session = *previous;
        std::string error;
        if (!session.Start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        frames = StepToFirstInteractiveFrame(session, 600);
        if (frames < 0) {
            state.SkipWithError("the game scene did not arrive in 600 frames");
            return;
        }
        bootFrames = session.BootFrames();
    }
    previous.reset();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["bootFrames"] = static_cast<double>(bootFrames);
    state.counters["gameSeconds"] = static_cast<double>(frames) / 60.0;
}

void BM_StartWithEmbeddedServer(benchmark::State& state) {
    RunStarts(state, "");
}

void BM_StartAgainstRunningServer(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "quorbital-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    backend::BackendServer server;
    backend::BackendOptions options;
    options.port = 0;
    options.dataDir = dir;
    std::string error;
    if (!server.Start(options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RunStarts(state, server.Url());
    server.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StartWithEmbeddedServer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartAgainstRunningServer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
