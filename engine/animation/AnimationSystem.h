#pragma once
// Plays animation clips and fires their end events. (Filled in by the animation work.)

namespace engine {

class AnimationSystem {
public:
    // Step 4 of the frame, after the tweens.
    void Advance(float deltaTime);
};

}  // namespace engine
