#pragma once
// Clip data: a length, an end event and a few keyframed tracks, interpolated linearly.
//
// A track drives one value of one object: the animated object itself, or a descendant given by a
// relative path ("Arrow/Glow"). Kinds:
//   LocalPosition, LocalScale  the target's local position or scale (keyframe values are vectors);
//   Float                      a named property (keyframe value.x) handed to every component of
//                              the target that implements AnimatedProperty — for example
//                              MeshRenderer's "textureOffset.y" for a scrolling texture.
// Before the first key a track holds the first key's value, after the last key the last one's.

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    Vector3 value{};
};

enum class TrackKind { LocalPosition, LocalScale, Float };

struct AnimationTrack {
    TrackKind kind = TrackKind::LocalPosition;
    std::string path;            // empty: the animated object
    std::string property;        // Float tracks only
    std::vector<Keyframe> keys;  // in time order

    // The value at time t (keys must be in time order; an empty track gives zero).
    Vector3 Sample(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    // Sent to every component of the animated object (Component::OnAnimationEvent) when the clip
    // reaches its end; empty sends nothing.
    std::string endEvent;
    std::vector<AnimationTrack> tracks;
};

}  // namespace engine
