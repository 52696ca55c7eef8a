#pragma once
// Turns what the world holds into draw lists: the meshes seen by the game camera, then both
// canvases over them. Owns the renderers, the font and the textures.

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/desktop/FontAtlas.h"
#include "engine/platform/desktop/TextureCache.h"
#include "engine/platform/desktop/UiRenderer.h"
#include "engine/platform/desktop/WorldRenderer.h"

namespace engine {
class World;
}

namespace engine::desktop {

struct SceneStats {
    int worldDrawCalls = 0;
    int uiDrawCalls = 0;
    std::size_t meshes = 0;
};

class SceneRenderer {
public:
    explicit SceneRenderer(std::string assetDir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init();
    // Draws into the bound frame buffer of the given size.
    void Render(World& world, int width, int height, float time);

    // Extra drawing after the world's own (the look test scene, tools).
    using Overlay = std::function<void(SceneRenderer&, int width, int height)>;
    void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

    WorldRenderer& World3D() { return world_; }
    UiRenderer& Ui() { return ui_; }
    TextureCache& Textures() { return textures_; }
    FontAtlas& Font() { return font_; }
    const SceneStats& Stats() const { return stats_; }

    // The camera used when the world has none: above and in front of the origin, looking down.
    void SetFallbackCamera(Vector3 position, Vector3 target, float fovY);
    const Matrix4& View() const { return view_; }
    const Matrix4& Projection() const { return projection_; }

private:
    std::string assetDir_;
    WorldRenderer world_;
    UiRenderer ui_;
    FontAtlas font_;
    TextureCache textures_;
    Overlay overlay_;
    SceneStats stats_;
    Vector3 fallbackPosition_{0, 9, -7};
    Vector3 fallbackTarget_{0, 0, 0};
    float fallbackFov_ = 40;
    Matrix4 view_, projection_;
};

}  // namespace engine::desktop
