#include "app/WindowedRun.h"

#include <cstdio>
#include <string>

#include "app/GameSession.h"
#include "engine/core/Runtime.h"
#if QUORBITAL_HAS_DESKTOP
#include "engine/platform/desktop/DesktopApp.h"
#endif

namespace quorbital {

#if QUORBITAL_HAS_DESKTOP
int RunWindowedIfPossible(const Options& options) {
    if (!engine::desktop::DisplayAvailable()) {
        std::printf("No display (DISPLAY and WAYLAND_DISPLAY are unset): running headless.\n");
        return -1;
    }
    if (!options.scriptPath.empty()) {
        // Scripts drive the pointer through the game's scenario host, which the window does not
        // have yet; a screenshot taken without the script would show the wrong thing.
        std::fprintf(stderr, "quorbital: --script is played by the headless run only, for now (add --headless)\n");
        return 2;
    }
    engine::desktop::DesktopArgs args;
    args.window.width = options.windowWidth;
    args.window.height = options.windowHeight;
    args.screenshotPath = options.screenshotPath;
    args.screenshotFrame = options.atFrame > 0 ? options.atFrame : 1;
    engine::RuntimeDesc desc;
    if (!engine::desktop::UseDesktop(desc, args)) {
        std::printf("No window could be opened on this display: running headless.\n");
        return -1;
    }
    GameSessionDesc session;
    session.dataDir = options.dataDir;
    session.runtime = std::move(desc);
    GameSession game(std::move(session));
    std::string error;
    if (!game.Start(error)) {
        std::fprintf(stderr, "quorbital: cannot start the game: %s\n", error.c_str());
        return 1;
    }
    return engine::desktop::RunWindowedLoop(game.GetRuntime());
}
#else
int RunWindowedIfPossible(const Options&) {
    std::printf("This build has no window back end: running headless.\n");
    return -1;
}
#endif

}  // namespace quorbital
