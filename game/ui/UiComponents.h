#pragma once
// The screens' component types that scene files may name: "UIManager", "MyButton",
// "AnimationCall", "SetFlowTexMaterial".

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterUiComponents(engine::ComponentRegistry& registry);

}  // namespace game
