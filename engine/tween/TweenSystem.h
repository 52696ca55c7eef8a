#pragma once
// Tweens of position, local position, local depth and uniform scale. (Filled in by the tween work.)

namespace engine {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world) : world_(world) {}
    // Step 4 of the frame: advance every running tween; finished ones call their completion.
    void Advance(float deltaTime);

private:
    World& world_;
};

}  // namespace engine
