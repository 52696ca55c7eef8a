#pragma once
// Advances every Animation component in step 4 of the frame, after the tweens, in creation
// order; clip end events are sent from here.

#include <vector>

namespace engine {

class Animation;

class AnimationSystem {
public:
    AnimationSystem() { animations_.reserve(64); }
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Step 4 of the frame, after the tweens.
    void Advance(float deltaTime);
    int PlayingCount() const;

    // Called by the components themselves.
    void Register(Animation* animation) { animations_.push_back(animation); }
    void Unregister(Animation* animation);

private:
    std::vector<Animation*> animations_;  // creation order
    bool advancing_ = false;
    bool holes_ = false;
};

}  // namespace engine
