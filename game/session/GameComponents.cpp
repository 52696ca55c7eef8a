/*
 * Binds each component name that scene files use to its C++ type, so a scene loaded before this
 * runs could not find them; the UI types come in through their own function.
 */
#include "game/session/GameComponents.h"

#include "engine/resources/Resources.h"
#include "game/play/MyTest.h"
#include "game/session/DontDestroyMe.h"
#include "game/session/Launcher.h"
#include "game/session/PreLoading.h"
#include "game/ui/UiComponents.h"

namespace game {

void RegisterGameComponents(engine::Resources& resources) {
    engine::ComponentRegistry& registry = resources.Components();
    registry.Register<MyTest>("MyTest");
    registry.Register<Launcher>("Launcher");
    registry.Register<PreLoading>("PreLoading");
    registry.Register<DontDestroyMe>("DontDestroyMe");
    RegisterUiComponents(registry);
}

}  // namespace game
