#pragma once
// A fixed scene drawn straight into the renderers, independent of any scene data: a full board
// with blocks, 192 coins and a HUD. The look test and the render benchmark use it.

#include "engine/platform/desktop/SceneRenderer.h"

namespace engine::desktop {

struct TestSceneOptions {
    int coins = 192;
    bool hud = true;
};

// Draws one frame of the scene (submit only; the SceneRenderer flushes).
void DrawTestScene(SceneRenderer& scene, int width, int height, float time,
                   const TestSceneOptions& options = {});

// The camera the scene is drawn with.
void UseTestSceneCamera(SceneRenderer& scene);

}  // namespace engine::desktop
