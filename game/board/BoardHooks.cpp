/*
 * Fetches the board's hooks from whichever Runtime is current at the call.
 */
#include "game/board/BoardHooks.h"

#include "engine/core/Runtime.h"

namespace game {

BoardHooks& BoardHooks::Get() {
    return engine::Runtime::Current().Get<BoardHooks>();
}

}  // namespace game
