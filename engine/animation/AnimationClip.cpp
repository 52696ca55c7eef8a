/*
 * Finds the value of a track at a given time.
 */
#include "engine/animation/AnimationClip.h"

namespace engine {

Vector3 AnimationTrack::Sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& b = keys[i];
        // Of several keys at one time the last wins here; between keys at 1 and 3, time 1.5 blends
        // by 0.25.
        if (t >= b.time) continue;
        const Keyframe& a = keys[i - 1];
        float span = b.time - a.time;
        return span > 0 ? Lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
    return keys.back().value;
}

}  // namespace engine
