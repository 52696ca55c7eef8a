#pragma once
// A component whose named float properties an animation clip can drive (float tracks). The
// clip calls SetAnimatedFloat on every component of the track's target object that implements
// this; a component ignores names it does not know and returns false for them.

#include <string_view>

namespace engine {

class AnimatedProperty {
public:
    virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;

protected:
    AnimatedProperty() = default;
    AnimatedProperty(const AnimatedProperty&) = default;
    AnimatedProperty& operator=(const AnimatedProperty&) = default;
    ~AnimatedProperty() = default;
};

}  // namespace engine
