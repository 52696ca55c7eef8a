#include "engine/resources/SceneManager.h"

namespace engine {

void SceneManager::Advance() {}

}  // namespace engine
