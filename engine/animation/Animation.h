#pragma once
// Plays one clip at a time on its object, advanced by the AnimationSystem in step 4 of the frame
// (after tweens) while the component is enabled and its object active in the hierarchy.
//
// A clip plays once: at its end the tracks take their final values, playing stops, the time goes
// back to the start, and the clip's end event is sent to every component of this object, in that
// frame's step 4. Play of the clip already playing keeps it going; otherwise it starts from the
// start. With playAutomatically, the default clip starts from the start every time the object
// becomes active in the hierarchy (and on the first advance when it already is).
//
// Clips belong to the component; a copied object gets its own copy of them, so changing a copy's
// clip (its end event, say) changes that copy only.
//
// A track's path is looked up when its clip starts playing (or is sampled first): the track then
// moves that object for the rest of the play, wherever it goes; an object gone meanwhile is skipped.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Animation : public ComponentOf<Animation> {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;  // empty: the first clip
    bool playAutomatically = false;

    Animation() = default;
    // A copy starts stopped.
    Animation(const Animation& other)
        : ComponentOf<Animation>(other),
          clips(other.clips),
          defaultClip(other.defaultClip),
          playAutomatically(other.playAutomatically) {}

    AnimationClip& AddClip(AnimationClip clip);
    AnimationClip* GetClip(std::string_view name);
    // Sets (not adds) the clip's end event; false when there is no such clip.
    bool SetEndEvent(std::string_view clipName, std::string eventName);

    // An empty name plays the default clip. False when there is no such clip.
    bool Play(std::string_view name = {});
    // Back to the start of the current clip; a playing clip keeps playing from there.
    void Rewind() { time_ = 0; }
    // Stops and rewinds; the tracks keep their current values and no end event is sent.
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(std::string_view name) const;
    // The clip being played or last played, or null.
    const AnimationClip* CurrentClip() const;
    float Time() const { return time_; }
    // Puts every track of the current clip at the current time.
    void Sample();

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;
    void Advance(float deltaTime);
    void SampleAt(const AnimationClip& clip, float t);
    int DefaultIndex() const;
    int IndexOf(std::string_view name) const;
    // Looks up the current clip's track targets.
    void BindTargets();

    int current_ = -1;
    float time_ = 0;
    bool playing_ = false;
    bool wasActive_ = false;
    std::string eventBuffer_;
    int boundClip_ = -1;                        // the clip targets_ belong to; -1 when unbound
    std::vector<Handle<SceneObject>> targets_;  // per track of that clip
};

}  // namespace engine
