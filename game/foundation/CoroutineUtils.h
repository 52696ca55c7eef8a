#pragma once
// The one place where the game defers work: callbacks after a number of frames or seconds,
// callbacks repeated with a gap, a number interpolated over a duration, and the list of per-frame
// loops called once every frame. It is a component; the game puts it on a persistent object at
// the start of the run (CreatePersistent), so it exists from the first frame of the boot scene on
// and survives into the game scene. Everybody reaches it through Instance().
//
// Waiting tasks run their first stretch inside the call that starts them. Each timed operation
// comes twice: one form starts the task on the scheduler at once, the other only builds it so
// that the caller can start it on a host of its choice (StartTask). A task built here must not
// outlive the scheduler: it takes its waits and its frame time from it.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "game/foundation/LoopAction.h"
#include "game/foundation/WaitingTask.h"

namespace engine {
class World;
}

namespace game {

class CoroutineUtils : public engine::ComponentOf<CoroutineUtils> {
public:
    using Action = std::function<void()>;
    using IndexAction = std::function<void(int)>;
    using ValueAction = std::function<void(float)>;

    CoroutineUtils();
    // A copy (an object copied from a template) starts empty: no loops, no waits of its own.
    CoroutineUtils(const CoroutineUtils& other);
    ~CoroutineUtils() override;

    // The scheduler in use in this run, or null before one is created. Never made on demand.
    static CoroutineUtils* Instance();
    // A persistent root object named "CoroutineUtils" carrying a scheduler; returns the scheduler
    // in use instead when there already is one.
    static CoroutineUtils& CreatePersistent(engine::World& world);

    // Frame delay: count end-of-frame waits (none when count <= 0), then callback.
    void DelayFrame(int count, Action callback);
    std::unique_ptr<WaitingTask> FrameDelay(int count, Action callback);

    // Frame loop: for i in 0..count-1, frameSpace end-of-frame waits (none when <= 0), then
    // callback(i); then onFinish. Both callbacks may be empty.
    void DelayFrameLoop(int count, int frameSpace, IndexAction callback = {}, Action onFinish = {});
    std::unique_ptr<WaitingTask> DelayLoopFrame(int count, int frameSpace, IndexAction callback = {},
                                                Action onFinish = {});

    // Timed delay: one timed wait of delayTime seconds, then callback.
    void Delay(float delayTime, Action callback);
    std::unique_ptr<WaitingTask> DelayTime(float delayTime, Action callback);

    // Timed loop: for i in 0..loop-1, a timed wait of delayTime, then callback(i); then onFinish.
    void DelayLoop(int loop, float delayTime, IndexAction callback, Action onFinish = {});
    std::unique_ptr<WaitingTask> DelayLoopTime(int loop, float delayTime, IndexAction callback,
                                               Action onFinish = {});

    // Interpolation from start to end over time seconds: frameCall gets the moving value at every
    // second end-of-frame point and the exact end value once the progress reaches 1; completeCall
    // follows. A time that is not positive ends at the first end-of-frame point, with end.
    void LerpToTarget(float start, float end, float time, ValueAction frameCall = {},
                      Action completeCall = {});
    std::unique_ptr<WaitingTask> IELerpToTarget(float start, float end, float time,
                                                ValueAction frameCall = {}, Action completeCall = {});

    // Per-frame loops. registLoop appends unless an equal entry is there; removeLoop removes the
    // first equal entry, if any. Both may be called from inside a loop entry.
    void registLoop(LoopAction act);
    void removeLoop(LoopAction act);
    const std::vector<LoopAction>& LoopEntries() const { return loop_; }

    // Host role: runs a task of the caller's own on the scheduler's object.
    void StartTask(std::unique_ptr<WaitingTask> task);

    // The shared waits.
    const TaskWait& EndOfFrameWait() const { return endOfFrameWait_; }
    // The timed wait for this exact duration, made and kept on first request.
    const TaskWait& TimedWait(float seconds);
    std::size_t TimedWaitCount() const { return timedWaits_.size(); }
    // The frame time of the frame being run.
    float DeltaTime() const;

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Durations are compared exactly; -0 equals 0 and every NaN is one key.
    struct FloatKeyHash {
        std::size_t operator()(float key) const;
    };
    struct FloatKeyEqual {
        bool operator()(float a, float b) const { return a == b || (a != a && b != b); }
    };

    TaskWait endOfFrameWait_;
    std::unordered_map<float, TaskWait, FloatKeyHash, FloatKeyEqual> timedWaits_;
    std::vector<LoopAction> loop_;
};

}  // namespace game
