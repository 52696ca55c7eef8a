#pragma once
// Box colliders and ray casts. (Filled in by the physics work.)

namespace engine {

class Physics {
public:
};

}  // namespace engine
