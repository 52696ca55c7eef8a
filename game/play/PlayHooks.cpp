/*
 * Hands out the hook set held by the current engine runtime.
 */
#include "game/play/PlayHooks.h"

#include "engine/core/Runtime.h"

namespace game {

PlayHooks& PlayHooks::Get() {
    return engine::Runtime::Current().Get<PlayHooks>();
}

}  // namespace game
