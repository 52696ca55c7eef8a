#include "engine/platform/desktop/DesktopApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

std::atomic<bool> gTerminate{false};

void OnTerminateSignal(int) { gTerminate.store(true); }

bool ParseSize(const char* text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0;
    char rest = 0;
    if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

DesktopArgs ParseDesktopArgs(int argc, char** argv) {
    DesktopArgs args;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--window") == 0) {
            if (!hasValue || !ParseSize(argv[++i], args.window.width, args.window.height))
                args.error = "--window wants a size such as 540x960";
        } else if (std::strcmp(a, "--screenshot") == 0) {
            if (!hasValue)
                args.error = "--screenshot wants a file name";
            else
                args.screenshotPath = argv[++i];
        } else if (std::strcmp(a, "--at-frame") == 0) {
            char* end = nullptr;
            long long n = hasValue ? std::strtoll(argv[++i], &end, 10) : 0;
            if (!hasValue || !end || *end != '\0' || n < 1)
                args.error = "--at-frame wants a frame number from 1";
            else
                args.screenshotFrame = n;
        }
    }
    return args;
}

bool UseDesktop(RuntimeDesc& desc, const DesktopArgs& args) {
    DesktopOptions options = args.window;
    if (options.assetDir.empty()) options.assetDir = desc.assetDir;
    std::unique_ptr<DesktopPlatform> platform = DesktopPlatform::Create(options);
    if (!platform) return false;
    if (!args.screenshotPath.empty()) platform->RequestScreenshot(args.screenshotPath, args.screenshotFrame);
    desc.platform = std::move(platform);
    return true;
}

int RunWindowedLoop(Runtime& runtime, const LoopHooks& hooks) {
    auto* platform = dynamic_cast<DesktopPlatform*>(&runtime.GetPlatform());
    if (!platform) {
        Log::Error("the windowed loop needs the desktop platform");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldTerm {}, oldInt {};
    sigaction(SIGTERM, &action, &oldTerm);
    sigaction(SIGINT, &action, &oldInt);
    gTerminate.store(false);

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (hooks.framesPerSecond > 0 ? hooks.framesPerSecond : 60.0)));
    auto next = Clock::now();
    bool paused = false;
    while (!gTerminate.load() && !platform->QuitRequested()) {
        platform->PumpEvents();
        for (const DesktopPlatform::Notice& n : platform->TakeNotices()) {
            if (n.kind == DesktopPlatform::Notice::Pause) {
                if (n.value == paused) continue;
                paused = n.value;
                runtime.NotifyPause(paused);
                if (!paused) {
                    // Time spent minimised is not game time.
                    platform->ResetFrameTime();
                    next = Clock::now();
                }
            } else {
                runtime.NotifyFocus(n.value);
            }
        }
        if (paused) {
            platform->WaitEvents(0.1);
            continue;
        }
        if (hooks.beforeFrame) hooks.beforeFrame(runtime, *platform);
        runtime.Step();
        // Hold the frame rate by the clock: a display server may ignore vsync.
        next += period;
        auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > period)
            next = now;  // fell behind (a stall): do not rush to catch up
    }
    if (gTerminate.load()) Log::Info("terminate signal: quitting");
    runtime.NotifyQuit();
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    return platform->ScreenshotFailed() ? 1 : 0;
}

}  // namespace engine::desktop
