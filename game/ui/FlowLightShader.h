#pragma once
// The game's flowing-light shader, under the name SetFlowTexMaterial's materials give
// (SetFlowTexMaterial::ShaderFlowlight). The renderer knows no shader of the game's: the session
// registers it once, before the scene draws.

namespace engine {
class Platform;
}

namespace game {

// False when the renderer cannot build it; the materials then draw unlit.
bool RegisterFlowLightShader(engine::Platform& platform);

}  // namespace game
