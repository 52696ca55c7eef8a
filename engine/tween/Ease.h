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

// Every curve but the default, for Evaluate.
float EvaluateCurve(Ease ease, float t);

// Inline: every running tween calls it every frame, and nearly all use the default curve.
inline float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (ease == Ease::Default || ease == Ease::OutQuad) return t * (2 - t);
    return EvaluateCurve(ease, t);
}

}  // namespace engine
