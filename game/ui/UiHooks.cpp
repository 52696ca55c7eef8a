/*
 * Gives access to the set of hooks kept by the current Runtime.
 */
#include "game/ui/UiHooks.h"

#include "engine/core/Runtime.h"

namespace game {

UiHooks& UiHooks::Get() {
    return engine::Runtime::Current().Get<UiHooks>();
}

}  // namespace game
