// The look test scene in a window: the renderers' own fixed board, coins and HUD, with the same
// window options as the game (--window WxH, --screenshot FILE --at-frame N).
#include <cstdio>

#include "engine/platform/desktop/DesktopApp.h"
#include "engine/platform/desktop/TestScene.h"

int main(int argc, char** argv) {
    engine::desktop::DesktopArgs args = engine::desktop::ParseDesktopArgs(argc, argv);
    if (!args.error.empty()) {
        std::fprintf(stderr, "%s\n", args.error.c_str());
        return 2;
    }
    if (!engine::desktop::DisplayAvailable()) {
        std::fprintf(stderr, "no display (DISPLAY and WAYLAND_DISPLAY are unset): the test scene needs a window\n");
        return 3;
    }
    engine::RuntimeDesc desc;
    if (!engine::desktop::UseDesktop(desc, args)) return 1;
    engine::Runtime runtime(std::move(desc));
    auto& platform = dynamic_cast<engine::desktop::DesktopPlatform&>(runtime.GetPlatform());
    engine::desktop::UseTestSceneCamera(platform.Scene());
    platform.Scene().SetOverlay([](engine::desktop::SceneRenderer& scene, int width, int height) {
        engine::desktop::DrawTestScene(scene, width, height, static_cast<float>(engine::Runtime::Current().Clock().Time()));
    });
    return engine::desktop::RunWindowedLoop(runtime);
}
