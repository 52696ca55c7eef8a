#include "app/WindowedRun.h"

#include <cstdio>
#include <string>

#include "app/GameSession.h"
#include "app/SessionFrames.h"
#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "engine/core/Runtime.h"
#if QUORBITAL_HAS_DESKTOP
#include "engine/platform/desktop/DesktopApp.h"
#endif

namespace quorbital {

#if QUORBITAL_HAS_DESKTOP
namespace {

// A script's pointer in the window: engine screen pixels turned back into window units, so that
// the platform maps them exactly as it maps the mouse.
class WindowPointer final : public ScriptedPointer {
public:
    explicit WindowPointer(engine::desktop::DesktopPlatform& window) : window_(window) {
        window_.SetScriptedPointer(true);
    }
    void SetPressed(bool pressed) override { window_.InjectButton(pressed); }
    void SetPosition(engine::Vector2 p) override {
        double x = 0, y = 0;
        engine::desktop::ScreenToWindow(p, window_.Metrics(), x, y);
        window_.InjectCursor(x, y);
    }
    void PressKey(engine::Key key) override { window_.InjectKey(key); }

private:
    engine::desktop::DesktopPlatform& window_;
};

}  // namespace

int RunWindowedIfPossible(const Options& options) {
    if (!engine::desktop::DisplayAvailable()) {
        std::printf("No display (DISPLAY and WAYLAND_DISPLAY are unset): running headless.\n");
        return -1;
    }
    Script script;
    if (!options.scriptPath.empty()) {
        std::string error;
        auto loaded = LoadScript(options.scriptPath, error);
        if (!loaded) {
            std::fprintf(stderr, "quorbital: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*loaded);
    }
    engine::desktop::DesktopArgs args;
    args.window.title = "Quorbital";
    args.window.width = options.windowWidth;
    args.window.height = options.windowHeight;
    // The smallest window keeps the smallest print (32 of the canvas's 1920 units) at 12 pixels.
    args.window.minWidth = 405;
    args.window.minHeight = 720;
    // The screenshot is asked for once the game scene is in: --at-frame counts its frames.
    engine::RuntimeDesc desc;
    if (!engine::desktop::UseDesktop(desc, args)) {
        std::printf("No window could be opened on this display: running headless.\n");
        return -1;
    }
    GameSessionDesc session;
    session.dataDir = options.dataDir;
    session.runtime = std::move(desc);
    session.prefs = script.prefs;
    session.boot = true;
    session.backendUrl = options.backendUrl;
    session.nowMs = options.nowMs;
    GameSession game(std::move(session));
    std::string error;
    if (!game.Start(error)) {
        std::fprintf(stderr, "quorbital: cannot start the game: %s\n", error.c_str());
        return 1;
    }
    engine::Runtime& runtime = game.GetRuntime();
    auto& platform = static_cast<engine::desktop::DesktopPlatform&>(runtime.GetPlatform());
    bool screenshotAsked = options.screenshotPath.empty();
    auto askScreenshot = [&] {
        if (screenshotAsked || !game.InGameScene()) return;
        screenshotAsked = true;
        const std::int64_t atFrame = options.atFrame > 0 ? options.atFrame : 1;
        platform.RequestScreenshot(options.screenshotPath, game.BootFrames() + atFrame, game.BootFrames());
    };
    if (options.scriptPath.empty() && options.frames < 0 && options.dumpPath.empty()) {
        engine::desktop::LoopHooks hooks;
        hooks.beforeFrame = [&](engine::Runtime&, engine::desktop::DesktopPlatform&) { askScreenshot(); };
        int code = engine::desktop::RunWindowedLoop(runtime, hooks);
        game.FinishPosts();
        return code;
    }

    // A script (or a frame count, or a dump) in the window: the script's pointer goes through the
    // window's own coordinate mapping, so its clicks land where a person's would.
    WindowPointer pointer(platform);
    GameScenarioHost host(runtime, [&game](bool up, std::string& why) { return game.SetBackendUp(up, why); });
    ScenarioPlayer player(runtime, pointer, host, script);
    bool failed = false;
    std::int64_t lastFrame = options.frames >= 0 ? options.frames : -1;
    engine::desktop::LoopHooks hooks;
    hooks.beforeFrame = [&](engine::Runtime& rt, engine::desktop::DesktopPlatform& window) {
        askScreenshot();
        // The loading screen, then the game scene's first frame, which brings the board up.
        if (!game.InGameScene() || failed) return;
        std::int64_t frame = SessionFrames::GameFrame(rt);
        if (frame == 0) return;
        if (lastFrame >= 0 && frame >= lastFrame) {
            if (!options.dumpPath.empty()) WriteStateDump(options.dumpPath, rt);
            if (options.screenshotPath.empty()) window.RequestQuit();
            lastFrame = INT64_MAX;
            return;
        }
        std::string error;
        if (!player.BeforeFrame(error)) {
            std::fprintf(stderr, "quorbital: %s: %s\n", options.scriptPath.c_str(), error.c_str());
            failed = true;
            window.RequestQuit();
        }
        if (lastFrame < 0 && player.Finished()) lastFrame = frame + 1;  // the script's end, then one frame
    };
    int code = engine::desktop::RunWindowedLoop(runtime, hooks);
    game.FinishPosts();
    return failed ? 2 : code;
}
#else
int RunWindowedIfPossible(const Options&) {
    std::printf("This build has no window back end: running headless.\n");
    return -1;
}
#endif

}  // namespace quorbital
