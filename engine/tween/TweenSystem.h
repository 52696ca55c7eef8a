#pragma once
// Tweens of an object's world position, local position, local depth (z) and uniform scale.
//
//   TweenHandle h = runtime.Tweens().LocalMoveZ(obj, -0.05f, TweenDesc{.duration = 0.2f}, [] { ... });
//
// Timing: a tween advances in step 4 of every frame, starting with the frame it was made in when
// it was made before step 4; one made during step 4 (in a completion) starts in the next frame.
// Its start value is read when it starts moving (after its delay), so placing an object right
// after starting a tween on it, in the same frame, is taken into account. A tween finishes in the
// step 4 during which its duration is reached: the value is set exactly to the target and its
// completion runs right there.
//
// Stopping: Kill and KillAll stop tweens where they are, without completing them (the completion
// never runs). A tween whose object is destroyed stops silently. Tweens keep running while their
// object is inactive.
//
// Handles are {index, generation}: a handle of a finished or killed tween is stale and every call
// with it is a harmless no-op. Tween slots are pooled; a frame that only advances running tweens,
// or finishes some and starts as many, allocates nothing (a completion that captures more than a
// couple of pointers may still allocate inside std::function).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/World.h"
#include "engine/tween/Ease.h"

namespace engine {

class World;
class SceneObject;

// Zero means "the default" for every field.
struct TweenDesc {
    float duration = 0;         // seconds; 0 jumps to the target on the first advance
    float delay = 0;            // seconds before it starts moving
    Ease ease = Ease::Default;  // out-quad
};

struct TweenHandle {
    static constexpr std::uint32_t kInvalidIndex = 0xffffffffu;
    std::uint32_t index = kInvalidIndex;
    std::uint32_t generation = 0;
    constexpr bool IsNull() const { return index == kInvalidIndex; }
    constexpr bool operator==(const TweenHandle&) const = default;
};

class TweenSystem {
public:
    using Callback = std::function<void()>;

    explicit TweenSystem(World& world);
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // A null object gives a null handle and no tween.
    TweenHandle Move(SceneObject* object, Vector3 worldTarget, const TweenDesc& desc,
                     Callback onComplete = {});
    TweenHandle LocalMove(SceneObject* object, Vector3 localTarget, const TweenDesc& desc,
                          Callback onComplete = {});
    // Only the local z changes; x and y stay free for others to change meanwhile.
    TweenHandle LocalMoveZ(SceneObject* object, float localZ, const TweenDesc& desc,
                           Callback onComplete = {});
    // The local scale goes to (s, s, s).
    TweenHandle Scale(SceneObject* object, float uniformScale, const TweenDesc& desc,
                      Callback onComplete = {});

    bool IsRunning(TweenHandle handle) const;
    // Stops the tween without completing it; false when the handle is stale.
    bool Kill(TweenHandle handle);
    // Stops every tween on the object (not on its children) without completing any; returns how many.
    int KillAll(const SceneObject* object);
    int RunningCount() const;
    int RunningCount(const SceneObject* object) const;

    // Step 4 of the frame: advance every running tween; finished ones call their completion.
    void Advance(float deltaTime);

private:
    enum class Kind : std::uint8_t { Move, LocalMove, LocalZ, Scale };
    // What the walk reads every frame; completions are kept apart (completions_, same index), so
    // the walk goes through less memory.
    struct Slot {
        SceneObject* object = nullptr;
        Vector3 from{}, to{};
        float duration = 0, delay = 0, elapsed = 0;
        std::uint32_t generation = 1;
        Kind kind = Kind::Move;
        Ease ease = Ease::Default;
        bool active = false;
        bool started = false;
    };

    TweenHandle Start(Kind kind, SceneObject* object, Vector3 to, const TweenDesc& desc, Callback onComplete);
    bool Live(TweenHandle handle) const;
    void Free(std::uint32_t index);
    Vector3 Read(const Slot& s) const;
    void Apply(Slot& s, Vector3 value);

    World& world_;
    World::ListenerToken objectGone_;
    std::vector<Slot> slots_;
    std::vector<Callback> completions_;  // per slot
    std::vector<std::uint32_t> free_;
    std::vector<TweenHandle> running_;  // creation order; stale entries are dropped after each advance
    bool runningHasStale_ = false;      // a tween was freed since stale entries were last dropped
};

}  // namespace engine
