#pragma once
// Easing curves: map the linear progress t in 0..1 to the eased progress. Every curve gives 0 at
// t = 0 and exactly 1 at t = 1.

#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
    Default = 0,  // OutQuad
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,  // overshoots a little past the end, then settles
};

float Evaluate(Ease ease, float t);

}  // namespace engine
