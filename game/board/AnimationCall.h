#pragma once
// Receives an animation clip's end event and passes it on to whoever set CompletedCall. The call
// stays set: the same object may play and report many times.

#include <functional>
#include <string_view>

#include "engine/scene/Component.h"

namespace game {

class AnimationCall : public engine::ComponentOf<AnimationCall> {
public:
    static constexpr std::string_view AnimationCallName = "AnimationCompleted";

    std::function<void()> CompletedCall;

    void AnimationCompleted() {
        if (CompletedCall) CompletedCall();
    }
    void OnAnimationEvent(std::string_view eventName) override {
        if (eventName == AnimationCallName) AnimationCompleted();
    }
};

}  // namespace game
