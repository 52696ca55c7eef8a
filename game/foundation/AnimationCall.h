#pragma once
// Tells its owner when an animation on the same object has ended: the clip's end event
// "AnimationCompleted" runs CompletedCall. The call stays set, so the same object may play and
// report many times. The one animation-end notifier of the game (the board's pipe uses it too).

#include <functional>
#include <string_view>

#include "engine/scene/Component.h"

namespace game {

class AnimationCall : public engine::ComponentOf<AnimationCall> {
public:
    static constexpr std::string_view AnimationCallName = "AnimationCompleted";

    AnimationCall() = default;
    // Listeners are run-time wiring: a copy starts with none.
    AnimationCall(const AnimationCall& other) : engine::ComponentOf<AnimationCall>(other) {}

    std::function<void()> CompletedCall;

    void AnimationCompleted() {
        if (CompletedCall) CompletedCall();
    }
    void OnAnimationEvent(std::string_view eventName) override {
        if (eventName == AnimationCallName) AnimationCompleted();
    }
};

}  // namespace game
