#include "engine/tween/TweenSystem.h"

namespace engine {

void TweenSystem::Advance(float /*deltaTime*/) { (void)world_; }

}  // namespace engine
