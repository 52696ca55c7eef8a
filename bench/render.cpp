// Drawing a full board in a real window (run it under Xvfb: it draws with Mesa's llvmpipe there):
// the board scene with a block on every one of the 56 cells, 192 coins on the pile, the pipe's
// flowing light and a HUD canvas with images and texts. Reports the time of the render step as a
// share of a 60 Hz frame (16.7 ms) and the heap allocations per frame once warm (the global
// operator new is replaced to count them); a warm frame must allocate nothing.
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_render
//
// QUORBITAL_RENDER_SHOT=FILE.png also writes the frame to a PNG afterwards, to look at;
// QUORBITAL_RENDER_SAMPLES=N sets the multisampling (default: none on a software renderer).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/FullBoardScene.h"
#include "engine/core/Runtime.h"
#include "engine/platform/desktop/DesktopApp.h"
#include "engine/platform/desktop/DesktopPlatform.h"
#include "engine/platform/desktop/Gl.h"
#include "engine/platform/desktop/Png.h"
#include "engine/platform/desktop/SceneRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
std::atomic<long> gAllocations{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

void BM_RenderFullBoard(benchmark::State& state) {
    if (!desktop::DisplayAvailable()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    RuntimeDesc desc;
    desktop::DesktopArgs args;
    args.window.vsync = false;
    if (const char* samples = std::getenv("QUORBITAL_RENDER_SAMPLES"))
        args.window.samples = std::atoi(samples);
    if (!desktop::UseDesktop(desc, args)) {
        state.SkipWithError("no window could be opened");
        return;
    }
    Runtime runtime(std::move(desc));
    std::string error;
    if (!runtime.Scenes().LoadScene("board", &error)) {
        state.SkipWithError(("the board scene did not load: " + error).c_str());
        return;
    }
    World& world = runtime.GetWorld();
    bench::FillBoard(world);
    bench::BuildHud(world);
    auto& platform = dynamic_cast<desktop::DesktopPlatform&>(runtime.GetPlatform());
    for (int i = 0; i < 30; ++i) runtime.Step();  // warm: buffers grown, textures and glyphs loaded

    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = gAllocations.load(std::memory_order_relaxed);
        platform.Render(world);
        glFinish();  // the drawing itself, not just its submission
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    if (const char* shot = std::getenv("QUORBITAL_RENDER_SHOT")) {
        platform.RequestScreenshot(shot, platform.PresentedFrames() + 1);
        runtime.Step();
    }
    const desktop::SceneStats& s = platform.Scene().Stats();
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["meshes"] = static_cast<double>(s.meshes);
    state.counters["world_texts"] = static_cast<double>(s.worldTexts);
    state.counters["ui_items"] = static_cast<double>(s.uiItems);
    state.counters["draw_calls"] = s.worldDrawCalls + s.worldTextDrawCalls + s.uiDrawCalls;
    state.counters["draw_calls_world"] = s.worldDrawCalls;
    state.counters["draw_calls_world_text"] = s.worldTextDrawCalls;
    state.counters["draw_calls_ui"] = s.uiDrawCalls;
}
BENCHMARK(BM_RenderFullBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
