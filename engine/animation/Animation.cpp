/*
 * Turns elapsed time into values on scene objects. Play picks a clip by index and drops the old
 * target binding; Advance then moves the time on and hands it to SampleAt, which looks the targets
 * up through BindTargets when the binding is out of date and writes one value per track. Keeping
 * an index rather than a pointer lets the current clip survive growth of the clip list. The
 * runtime's animation system holds a plain pointer to this component from OnCreate until
 * OnDestroy.
 */
#include "engine/animation/Animation.h"

#include "engine/animation/AnimatedProperty.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// As for tweens: summed frame times fall a little short, so a clip within this fraction of its
// length has ended.
constexpr float kEndTolerance = 1e-4f;
}  // namespace

// The returned reference, like a pointer from GetClip, lasts only until the clip list next
// changes, since growth moves the clips.
AnimationClip& Animation::AddClip(AnimationClip clip) {
    clips.push_back(std::move(clip));
    return clips.back();
}

// With duplicate names the first clip wins.
int Animation::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animation::DefaultIndex() const {
    // A default name that matches no clip gives -1; it does not fall back to the first clip.
    if (!defaultClip.empty()) return IndexOf(defaultClip);
    return clips.empty() ? -1 : 0;
}

AnimationClip* Animation::GetClip(std::string_view name) {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &clips[static_cast<std::size_t>(i)];
}

bool Animation::SetEndEvent(std::string_view clipName, std::string eventName) {
    AnimationClip* clip = GetClip(clipName);
    if (!clip) return false;
    clip->endEvent = std::move(eventName);
    return true;
}

bool Animation::Play(std::string_view name) {
    int index = name.empty() ? DefaultIndex() : IndexOf(name);
    if (index < 0) return false;
    if (playing_ && index == current_) return true;
    current_ = index;
    time_ = 0;
    playing_ = true;
    // Unbinding makes the next SampleAt look the paths up again, even when the same clip is
    // replayed.
    boundClip_ = -1;
    return true;
}

void Animation::BindTargets() {
    targets_.clear();
    boundClip_ = current_;
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    // One entry per track, null ones included, so targets_[i] belongs to tracks[i].
    for (const AnimationTrack& track : clip->tracks)
        targets_.emplace_back(track.path.empty() ? Owner() : Owner()->Find(track.path));
}

void Animation::Stop() {
    playing_ = false;
    time_ = 0;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationClip* clip = CurrentClip();
    return playing_ && clip && clip->name == name;
}

const AnimationClip* Animation::CurrentClip() const {
    if (current_ < 0 || current_ >= static_cast<int>(clips.size())) return nullptr;
    return &clips[static_cast<std::size_t>(current_)];
}

void Animation::Sample() {
    if (const AnimationClip* clip = CurrentClip()) SampleAt(*clip, time_);
}

void Animation::SampleAt(const AnimationClip& clip, float t) {
    // The size check catches tracks added or removed since the binding was made.
    if (boundClip_ != current_ || &clip != CurrentClip() || targets_.size() != clip.tracks.size())
        BindTargets();
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        SceneObject* target = targets_[i];
        if (!target || target->IsDestroyed() || track.keys.empty()) continue;
        Vector3 v = track.Sample(t);
        switch (track.kind) {
            case TrackKind::LocalPosition:
                target->SetLocalPosition(v);
                break;
            case TrackKind::LocalScale:
                target->SetLocalScale(v);
                break;
            case TrackKind::Float:
                for (const auto& c : target->Components())
                    if (auto* p = dynamic_cast<AnimatedProperty*>(c.get()))
                        p->SetAnimatedFloat(track.property, v.x);
                break;
        }
    }
}

void Animation::Advance(float deltaTime) {
    bool active = IsActiveAndEnabled();
    bool becameActive = active && !wasActive_;
    wasActive_ = active;
    if (!active) return;
    if (becameActive && playAutomatically) {
        // Clearing the flag first makes Play start from zero; otherwise a clip still marked as
        // playing would carry on from its old time.
        playing_ = false;
        Play();
    }
    if (!playing_) return;
    const AnimationClip* clip = CurrentClip();
    if (!clip) {
        playing_ = false;
        return;
    }
    time_ += deltaTime;
    // A 2 second clip counts as ended from 1.9998 seconds. A clip of length zero ends on its first
    // advance.
    if (time_ < clip->length * (1 - kEndTolerance)) {
        SampleAt(*clip, time_);
        return;
    }
    SampleAt(*clip, clip->length);
    // The state is reset before the event goes out, so a listener can call Play and have the new
    // clip stay playing.
    playing_ = false;
    time_ = 0;
    if (clip->endEvent.empty()) return;
    // A listener may add clips (moving this one) or components: send a copy of the name (kept in
    // a reused buffer, so no allocation after the first time) and walk the components by index.
    eventBuffer_.assign(clip->endEvent);
    SceneObject* owner = Owner();
    for (std::size_t i = 0; i < owner->Components().size() && !owner->IsDestroyed(); ++i)
        owner->Components()[i]->OnAnimationEvent(eventBuffer_);
}

void Animation::OnCreate() {
    GetRuntime().Animations().Register(this);
}

void Animation::OnDestroy() {
    GetRuntime().Animations().Unregister(this);
}

}  // namespace engine
