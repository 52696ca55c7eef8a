// The drawing benchmark in a browser page (bench.html next to it): the same full board as the
// desktop's bench_render (bench/FullBoardScene.h), drawn every frame of the page's frame callback.
// Each frame's own work is timed: the engine's frame with its drawing, and a read of one pixel of
// the finished frame, which waits until the browser's GPU process (or its software renderer) has
// really drawn it (glFinish does not wait for that in a browser). The time between two frame
// callbacks is kept too: the page's real frame rate. After the warm-up, `kFrames` frames give the
// medians and the 95th percentile, read by the page as Module.ccall("bench_result") (JSON).
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/FullBoardScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/desktop/SceneRenderer.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/resources/SceneManager.h"

namespace {

constexpr int kWarmFrames = 30;
constexpr int kFrames = 300;

struct Bench {
    engine::Runtime* runtime = nullptr;
    engine::web::WebPlatform* platform = nullptr;
    std::vector<double> samples;
    std::vector<double> intervals;
    double last = 0;
    int frame = 0;
    std::string result;
} gBench;

void Frame() {
    const double start = emscripten_get_now();
    gBench.runtime->Step();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const double ms = emscripten_get_now() - start;
    if (++gBench.frame > kWarmFrames) {
        gBench.samples.push_back(ms);
        gBench.intervals.push_back(start - gBench.last);
    }
    gBench.last = start;
    if (static_cast<int>(gBench.samples.size()) < kFrames) return;
    std::vector<double> sorted = gBench.samples;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> intervals = gBench.intervals;
    std::sort(intervals.begin(), intervals.end());
    const engine::desktop::SceneStats& s = gBench.platform->Scene().Stats();
    const engine::Vector2 size = gBench.platform->ScreenSize();
    char text[512];
    std::snprintf(
        text, sizeof text,
        "{\"frames\":%d,\"medianMs\":%.3f,\"p95Ms\":%.3f,\"medianIntervalMs\":%.3f,\"drawCalls\":%d,"
        "\"worldDrawCalls\":%d,"
        "\"worldTextDrawCalls\":%d,\"uiDrawCalls\":%d,\"meshes\":%zu,\"width\":%.0f,\"height\":%.0f}",
        kFrames, sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], intervals[intervals.size() / 2],
        gBench.platform->LastDrawCalls(), s.worldDrawCalls, s.worldTextDrawCalls, s.uiDrawCalls, s.meshes,
        size.x, size.y);
    gBench.result = text;
    emscripten_cancel_main_loop();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* bench_result() {
    return gBench.result.c_str();
}

int main() {
    std::unique_ptr<engine::web::WebPlatform> platform = engine::web::WebPlatform::Create({});
    if (!platform) return 1;
    gBench.platform = platform.get();
    engine::RuntimeDesc desc;
    desc.platform = std::move(platform);
    desc.assetDir = "/assets";
    gBench.runtime = new engine::Runtime(std::move(desc));  // lives as long as the page
    std::string error;
    if (!gBench.runtime->Scenes().LoadScene("board", &error)) {
        engine::Log::Error("the board scene did not load: " + error);
        return 1;
    }
    bench::FillBoard(gBench.runtime->GetWorld());
    bench::BuildHud(gBench.runtime->GetWorld());
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
