#include "game/session/GameComponents.h"

#include "engine/resources/Resources.h"
#include "game/play/MyTest.h"
#include "game/ui/UiComponents.h"

namespace game {

void RegisterGameComponents(engine::Resources& resources) {
    engine::ComponentRegistry& registry = resources.Components();
    registry.Register<MyTest>("MyTest");
    RegisterUiComponents(registry);
}

}  // namespace game
