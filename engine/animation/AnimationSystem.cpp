#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"

namespace engine {

void AnimationSystem::Advance(float deltaTime) {
    // End events may create animations (a copied object), which wait for the next frame, or even
    // clear the scene: a removal during the walk leaves a hole that is closed afterwards.
    advancing_ = true;
    const std::size_t count = animations_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Animation* a = animations_[i]) a->Advance(deltaTime);
    advancing_ = false;
    if (holes_) {
        animations_.erase(std::remove(animations_.begin(), animations_.end(), nullptr), animations_.end());
        holes_ = false;
    }
}

int AnimationSystem::PlayingCount() const {
    int n = 0;
    for (const Animation* a : animations_) n += a && a->IsPlaying() ? 1 : 0;
    return n;
}

void AnimationSystem::Unregister(Animation* animation) {
    auto it = std::find(animations_.begin(), animations_.end(), animation);
    if (it == animations_.end()) return;
    if (advancing_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animations_.erase(it);
    }
}

}  // namespace engine
