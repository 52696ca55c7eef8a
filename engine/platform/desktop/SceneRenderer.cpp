#include "engine/platform/desktop/SceneRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine::desktop {

SceneRenderer::SceneRenderer(std::string assetDir) : assetDir_(std::move(assetDir)), textures_(assetDir_) {}

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() {
    if (!world_.Init()) return false;
    if (!font_.Load(assetDir_ + "/fonts/Lato-Black.ttf")) Log::Warning("texts are not drawn: the font did not load");
    return ui_.Init(&font_);
}

void SceneRenderer::SetFallbackCamera(Vector3 position, Vector3 target, float fovY) {
    fallbackPosition_ = position;
    fallbackTarget_ = target;
    fallbackFov_ = fovY;
}

void SceneRenderer::Render(World& world, int width, int height, float time) {
    (void)world;
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    view_ = Matrix4::LookAt(fallbackPosition_, fallbackTarget_, Vector3::Up());
    projection_ = Matrix4::Perspective(fallbackFov_, aspect, 0.1f, 100.0f);
    world_.Begin(view_, projection_, fallbackPosition_, time);
    ui_.Begin(width, height, time);
    if (overlay_) overlay_(*this, width, height);
    world_.Flush();
    ui_.End();
    stats_.worldDrawCalls = world_.LastDrawCalls();
    stats_.uiDrawCalls = ui_.LastDrawCalls();
    stats_.meshes = world_.LastInstanceCount();
}

}  // namespace engine::desktop
