/*
 * Registers the MyTest component under its name, so the resources' component registry knows it.
 */
#include "game/GameComponents.h"

#include "engine/resources/Resources.h"
#include "game/play/MyTest.h"

namespace game {

void RegisterGameComponents(engine::Resources& resources) {
    engine::ComponentRegistry& registry = resources.Components();
    registry.Register<MyTest>("MyTest");
}

}  // namespace game
