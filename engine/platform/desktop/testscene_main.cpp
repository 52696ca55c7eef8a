// The renderers' fixed test scene in a window: a board, coins and a HUD drawn without any scene
// data; or, with --scene NAME, the scene file assets/scenes/NAME.json as it is.
// Options: --window WxH, --screenshot FILE.png, --at-frame N, --scene NAME, --assets DIR (another
// asset folder, for scenes that tests write).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/desktop/DesktopApp.h"
#include "engine/platform/desktop/TestScene.h"

int main(int argc, char** argv) {
    engine::desktop::DesktopArgs args;
    const char* scene = nullptr;
    const char* assets = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--window") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &args.window.width, &args.window.height) != 2) return 2;
        } else if (std::strcmp(argv[i], "--screenshot") == 0) {
            args.screenshotPath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--scene") == 0) {
            scene = argv[i + 1];
        } else if (std::strcmp(argv[i], "--assets") == 0) {
            assets = argv[i + 1];
        } else if (std::strcmp(argv[i], "--at-frame") == 0) {
            args.screenshotFrame = std::atoll(argv[i + 1]);
        } else {
            std::fprintf(stderr,
                         "usage: desktop_testscene [--window WxH] [--screenshot FILE.png --at-frame N] "
                         "[--scene NAME] [--assets DIR]\n");
            return 2;
        }
    }
    if (!engine::desktop::DisplayAvailable()) {
        std::fprintf(stderr,
                     "no display (DISPLAY and WAYLAND_DISPLAY are unset): the test scene needs a window\n");
        return 3;
    }
    engine::RuntimeDesc desc;
    if (assets) desc.assetDir = assets;
    if (!engine::desktop::UseDesktop(desc, args)) return 1;
    engine::Runtime runtime(std::move(desc));
    auto& platform = dynamic_cast<engine::desktop::DesktopPlatform&>(runtime.GetPlatform());
    if (scene) {
        std::string error;
        if (!runtime.Scenes().LoadScene(scene, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return engine::desktop::RunWindowedLoop(runtime);
    }
    engine::desktop::UseTestSceneCamera(platform.Scene());
    platform.Scene().SetOverlay([&runtime](engine::desktop::SceneRenderer& scene, int width, int height) {
        engine::desktop::DrawTestScene(scene, width, height, static_cast<float>(runtime.Clock().Time()));
    });
    return engine::desktop::RunWindowedLoop(runtime);
}
