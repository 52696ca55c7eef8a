/*
 * Marks its owner persistent on creation and passes a confirmed close request to the platform.
 */
#include "game/session/DontDestroyMe.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void DontDestroyMe::OnCreate() {
    Owner()->SetPersistent(true);
}

void DontDestroyMe::CloseGame(bool exit) {
    if (exit) GetRuntime().GetPlatform().RequestQuit();
}

}  // namespace game
