#pragma once
// Turns what the world holds into draw lists, once per frame: the mesh renderers seen by the main
// camera, the texts placed in the world (block values, signs), then every canvas over them. Owns
// the renderers, the font, the textures and the custom shaders. A warm frame allocates nothing.
//
// What it reads from a material, beyond colour, texture, uv and blending:
//   shader "lit"       lit by the directional light;
//   a shader registered under its name (RegisterShader), else unlit;
//   "_Tint"            colour multiplying the material's (a renderer override gives each block
//                      its own colour on one shared material);
//   "_Glow"            share of the surface colour added as light (lit blocks that earn).
// Meshes: Box and Quad, and by name "BevelBox" (a raised tile), "Cylinder" (a coin), "Plane".

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/desktop/FontAtlas.h"
#include "engine/platform/desktop/TextureCache.h"
#include "engine/platform/desktop/UiRenderer.h"
#include "engine/platform/desktop/WorldRenderer.h"

namespace engine {
class World;
class SceneObject;
class Text;
class MeshRenderer;
struct Material;
}  // namespace engine

namespace engine::desktop {

struct SceneStats {
    int worldDrawCalls = 0;
    int worldTextDrawCalls = 0;
    int uiDrawCalls = 0;
    std::size_t meshes = 0;
    std::size_t worldTexts = 0;
    std::size_t uiItems = 0;
};

class FrameTarget;

class SceneRenderer {
public:
    // The font atlas is kept in `cacheDir` between starts (empty: baked on every start).
    explicit SceneRenderer(std::string assetDir, std::string cacheDir = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init();
    // Draws into the bound frame buffer of the given size; `time` drives animated shaders.
    void Render(World& world, int width, int height, float time);
    // One whole frame: `target` sized to width x height (multisampled when samples > 1), cleared to
    // the backdrop, the world drawn at game time (shaders stand still while the game is paused),
    // then copied to the window's back buffer.
    void RenderFrame(World& world, FrameTarget& target, int width, int height, int samples);

    // Extra drawing after the world's own (the test scene, tools).
    using Overlay = std::function<void(SceneRenderer&, int width, int height)>;
    void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

    // Makes a shader usable by materials under `name`. The fragment source follows the world
    // interface (see WorldRenderer.cpp); every material parameter reaches the uniform of the same
    // name (floats, vectors; textures on units 2 and up). With a UI fragment source, UI images whose
    // material names this shader use it too.
    bool RegisterShader(const std::string& name, const char* worldFragment, const char* uiFragment);

    WorldRenderer& World3D() { return world_; }
    UiRenderer& Ui() { return ui_; }
    TextureCache& Textures() { return textures_; }
    FontAtlas& Font() { return font_; }
    const SceneStats& Stats() const { return stats_; }

    // The camera used when the world has none.
    void SetFallbackCamera(Vector3 position, Vector3 target, float fovY);
    const Matrix4& View() const { return view_; }
    const Matrix4& Projection() const { return projection_; }

private:
    struct NamedShader {
        std::string name;
        CustomShader world;
        CustomShader ui;
    };
    void Visit(SceneObject& object);
    void SubmitMesh(const MeshRenderer& renderer, const SceneObject& object);
    void DrawWorldText(const Text& text, const SceneObject& object);
    void DrawCanvases(World& world);
    const NamedShader* FindShader(const char* name) const;
    void ApplyParams(const CustomShader& shader, const void* material);

    std::string assetDir_;
    std::string cacheDir_;
    WorldRenderer world_;
    UiRenderer ui_;
    UiRenderer worldText_;
    FontAtlas font_;
    TextureCache textures_;
    std::deque<NamedShader> shaders_;  // stable addresses: draws point at their shaders
    GLuint noTexture_ = 0;
    Overlay overlay_;
    SceneStats stats_;
    std::vector<std::pair<const Text*, const SceneObject*>> worldTexts_;
    Vector3 fallbackPosition_{0, 4.6f, -2.95f};
    Vector3 fallbackTarget_{0, 0, 0.9f};
    float fallbackFov_ = 45;
    Matrix4 view_, projection_;
};

}  // namespace engine::desktop
