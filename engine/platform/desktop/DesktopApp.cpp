/*
 * Puts a window behind the runtime and runs the game in it. UseDesktop opens the platform and
 * leaves it in the runtime description; RunWindowedLoop gets the platform back from the runtime.
 * Each turn of the loop pumps window events, hands the queued notices on, then either steps one
 * frame or, while minimised, waits for events. A signal and a close request end the loop the same
 * way, through the quit notice.
 */
#include "engine/platform/desktop/DesktopApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/desktop/OpenAlAudioDevice.h"

namespace engine::desktop {

namespace {

// The handler can interrupt code at any point, so it only sets this flag; logging and the quit
// notice are left to the loop.
std::atomic<bool> gTerminate{false};

void OnTerminateSignal(int) {
    gTerminate.store(true);
}

// From the moment a window is asked for, SIGTERM and SIGINT mean "quit cleanly" (a signal that
// comes before the loop runs is kept for it).
void InstallTerminateHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

bool UseDesktop(RuntimeDesc& desc, const DesktopArgs& args) {
    InstallTerminateHandlers();
    DesktopOptions options = args.window;
    if (options.assetDir.empty())
        options.assetDir = desc.assetDir.empty() ? QUORBITAL_ASSET_DIR : desc.assetDir;
    std::unique_ptr<DesktopPlatform> platform = DesktopPlatform::Create(options);
    if (!platform) return false;
    if (!args.screenshotPath.empty()) platform->RequestScreenshot(args.screenshotPath, args.screenshotFrame);
    // The screenshot request comes before this move, which leaves platform null.
    desc.platform = std::move(platform);
    if (!desc.audio) desc.audio = std::make_unique<OpenAlAudioDevice>(options.assetDir);
    return true;
}

int RunWindowedLoop(Runtime& runtime, const LoopHooks& hooks) {
    auto* platform = dynamic_cast<DesktopPlatform*>(&runtime.GetPlatform());
    if (!platform) {
        Log::Error("the windowed loop needs the desktop platform");
        return 1;
    }
    InstallTerminateHandlers();

    using Clock = std::chrono::steady_clock;
    // A rate of 0 or less falls back to 60, about 16.7 ms a frame.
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
        // The deadline advances from the last deadline, not from now, so sleep errors do not add
        // up. At 60 fps a 20 ms frame leaves it 3.3 ms late and the next sleep is shorter; a 40 ms
        // frame is more than a period late and the schedule starts afresh.
        auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > period)
            next = now;  // fell behind (a stall): do not rush to catch up
    }
    if (gTerminate.load()) Log::Info("terminate signal: quitting");
    runtime.NotifyQuit();
    // A later loop in this process would otherwise end before its first frame.
    gTerminate.store(false);
    return platform->ScreenshotFailed() ? 1 : 0;
}

}  // namespace engine::desktop
