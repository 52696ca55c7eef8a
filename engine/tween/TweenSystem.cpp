#include "engine/tween/TweenSystem.h"

#include <cassert>

#include "engine/scene/World.h"

namespace engine {

namespace {
// Accumulated frame times carry float error; a tween that is due within this fraction of its
// duration finishes now, so that 0.1 s at 60 frames a second takes exactly 6 frames.
constexpr float kDueTolerance = 1e-4f;
constexpr std::size_t kInitialSlots = 256;
}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {
    slots_.reserve(kInitialSlots);
    completions_.reserve(kInitialSlots);
    free_.reserve(kInitialSlots);
    running_.reserve(kInitialSlots);
    // Pointers to freed objects must not outlive them.
    objectGone_ = world_.AddDestroyListener([this](SceneObject* object) { KillAll(object); });
}

TweenHandle TweenSystem::Move(SceneObject* object, Vector3 worldTarget, const TweenDesc& desc,
                              Callback onComplete) {
    return Start(Kind::Move, object, worldTarget, desc, std::move(onComplete));
}

TweenHandle TweenSystem::LocalMove(SceneObject* object, Vector3 localTarget, const TweenDesc& desc,
                                   Callback onComplete) {
    return Start(Kind::LocalMove, object, localTarget, desc, std::move(onComplete));
}

TweenHandle TweenSystem::LocalMoveZ(SceneObject* object, float localZ, const TweenDesc& desc,
                                    Callback onComplete) {
    return Start(Kind::LocalZ, object, {0, 0, localZ}, desc, std::move(onComplete));
}

TweenHandle TweenSystem::Scale(SceneObject* object, float uniformScale, const TweenDesc& desc,
                               Callback onComplete) {
    return Start(Kind::Scale, object, {uniformScale, uniformScale, uniformScale}, desc,
                 std::move(onComplete));
}

TweenHandle TweenSystem::Start(Kind kind, SceneObject* object, Vector3 to, const TweenDesc& desc,
                               Callback onComplete) {
    assert(object && "tween on a null object");
    if (!object || object->IsDestroyed()) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        completions_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = object;
    completions_[index] = std::move(onComplete);
    s.to = to;
    s.duration = desc.duration > 0 ? desc.duration : 0;
    s.delay = desc.delay > 0 ? desc.delay : 0;
    s.elapsed = 0;
    s.kind = kind;
    s.ease = desc.ease;
    s.active = true;
    s.started = false;
    TweenHandle handle{index, s.generation};
    running_.push_back(handle);
    return handle;
}

bool TweenSystem::Live(TweenHandle handle) const {
    return handle.index < slots_.size() && slots_[handle.index].generation == handle.generation &&
           slots_[handle.index].active;
}

bool TweenSystem::IsRunning(TweenHandle handle) const {
    return Live(handle);
}

void TweenSystem::Free(std::uint32_t index) {
    Slot& s = slots_[index];
    s.active = false;
    s.object = nullptr;
    completions_[index] = nullptr;
    ++s.generation;
    free_.push_back(index);
    runningHasStale_ = true;
}

bool TweenSystem::Kill(TweenHandle handle) {
    if (!Live(handle)) return false;
    Free(handle.index);
    return true;
}

int TweenSystem::KillAll(const SceneObject* object) {
    int killed = 0;
    for (TweenHandle h : running_)
        if (Live(h) && slots_[h.index].object == object) {
            Free(h.index);
            ++killed;
        }
    return killed;
}

int TweenSystem::RunningCount() const {
    int n = 0;
    for (TweenHandle h : running_) n += Live(h) ? 1 : 0;
    return n;
}

int TweenSystem::RunningCount(const SceneObject* object) const {
    int n = 0;
    for (TweenHandle h : running_) n += Live(h) && slots_[h.index].object == object ? 1 : 0;
    return n;
}

Vector3 TweenSystem::Read(const Slot& s) const {
    switch (s.kind) {
        case Kind::Move:
            return s.object->Position();
        case Kind::LocalMove:
            return s.object->LocalPosition();
        case Kind::LocalZ:
            return {0, 0, s.object->LocalPosition().z};
        case Kind::Scale:
            return s.object->LocalScale();
    }
    return {};
}

inline void TweenSystem::Apply(Slot& s, Vector3 value) {
    switch (s.kind) {
        case Kind::Move:
            s.object->SetPosition(value);
            break;
        case Kind::LocalMove:
            s.object->SetLocalPosition(value);
            break;
        case Kind::LocalZ: {
            Vector3 p = s.object->LocalPosition();
            p.z = value.z;
            s.object->SetLocalPosition(p);
            break;
        }
        case Kind::Scale:
            s.object->SetLocalScale(value);
            break;
    }
}

void TweenSystem::Advance(float deltaTime) {
    // Tweens started by completions are appended past `count` and wait for the next frame.
    const std::size_t count = running_.size();
    // Only a completion can start a tween, and so grow the lists: they are looked up again after
    // one, and the walk keeps them in registers otherwise.
    const TweenHandle* running = running_.data();
    Slot* slots = slots_.data();
    for (std::size_t i = 0; i < count; ++i) {
        TweenHandle h = running[i];
        // An entry's slot always exists (slots are never dropped), and its generation moves on
        // when the tween is freed: a matching generation is a running tween.
        Slot& s = slots[h.index];
        if (s.generation != h.generation) continue;
        if (s.object->IsDestroyed()) {
            Free(h.index);
            continue;
        }
        s.elapsed += deltaTime;
        if (s.elapsed < s.delay) continue;
        if (!s.started) {
            s.from = Read(s);
            s.started = true;
        }
        float moving = s.elapsed - s.delay;
        bool done = moving >= s.duration * (1 - kDueTolerance);
        if (!done) {
            const float eased = Evaluate(s.ease, moving / s.duration);
            if (s.kind == Kind::LocalZ) {  // the one coordinate it moves, as Lerp computes it
                Vector3 p = s.object->LocalPosition();
                p.z = s.from.z + (s.to.z - s.from.z) * eased;
                s.object->SetLocalPosition(p);
            } else {
                Apply(s, Lerp(s.from, s.to, eased));
            }
            continue;
        }
        Apply(s, s.to);
        // Free before the completion runs: it may start a tween that reuses this slot, and the
        // slot vector may grow, so `s` must not be touched afterwards.
        Callback completion = std::move(completions_[h.index]);
        Free(h.index);
        if (completion) {
            completion();
            running = running_.data();
            slots = slots_.data();
        }
    }
    // Drop stale entries, keeping creation order; the new ones stay at the end. Most frames only
    // move tweens along, and then there is nothing to drop.
    if (!runningHasStale_) return;
    runningHasStale_ = false;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < running_.size(); ++i)
        if (Live(running_[i])) running_[keep++] = running_[i];
    running_.resize(keep);
}

}  // namespace engine
