#pragma once
// The screens' component types that scene files may name: "UIManager", "MyButton",
// "AnimationCall".

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterUiComponents(engine::ComponentRegistry& registry);

}  // namespace game
