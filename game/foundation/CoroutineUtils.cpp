/*
 * Runs delayed, repeated and interpolated callbacks as resumable tasks, and calls a list of
 * registered loop actions on each Update. Each factory method builds a task that holds a reference
 * back to the component, and its starting counterpart hands that task to the owner's scene object.
 * When resumed, a task's Run either returns the wait it needs next or does its last work and
 * returns null, so all progress lives in the task's fields. The waits belong to the component and
 * are shared among its tasks, so a task must not outlive the component that built it. A
 * per-runtime slot records the component currently in use; creation sets it and destruction clears
 * it.
 */
#include "game/foundation/CoroutineUtils.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace game {

namespace {

// Which scheduler is in use, kept per runtime so that every run (every test) starts with none.
struct CoroutineUtilsSlot {
    // Not owning; null while no component is registered.
    CoroutineUtils* instance = nullptr;
};

// Waits count_ times for the end of a frame, then calls back once. With a count of zero or less
// the callback runs inside the first Run, without any wait.
class FrameDelayTask final : public WaitingTask {
public:
    FrameDelayTask(CoroutineUtils& s, int count, CoroutineUtils::Action callback)
        : s_(s), count_(count), callback_(std::move(callback)) {}
    const TaskWait* Run() override {
        if (waited_ < count_) {
            ++waited_;
            return &s_.EndOfFrameWait();
        }
        if (callback_) callback_();
        return nullptr;
    }

private:
    CoroutineUtils& s_;
    int count_;
    int waited_ = 0;
    CoroutineUtils::Action callback_;
};

// Waits frameSpace_ frame ends before each repetition, the first included. With count 3 and
// frameSpace 2 it waits twice before each of callback(0), callback(1) and callback(2), then calls
// onFinish in the same Run as callback(2). With frameSpace 0 all repetitions happen in one Run.
class FrameLoopTask final : public WaitingTask {
public:
    FrameLoopTask(CoroutineUtils& s, int count, int frameSpace, CoroutineUtils::IndexAction callback,
                  CoroutineUtils::Action onFinish)
        : s_(s),
          count_(count),
          frameSpace_(frameSpace),
          callback_(std::move(callback)),
          onFinish_(std::move(onFinish)) {}
    const TaskWait* Run() override {
        while (index_ < count_) {
            if (waited_ < frameSpace_) {
                ++waited_;
                return &s_.EndOfFrameWait();
            }
            // Counter and index move on before the call, so the task's state is already that of
            // the next repetition while the callback runs.
            waited_ = 0;
            int i = index_++;
            if (callback_) callback_(i);
        }
        if (onFinish_) onFinish_();
        return nullptr;
    }

private:
    CoroutineUtils& s_;
    int count_;
    int frameSpace_;
    int index_ = 0;
    int waited_ = 0;
    CoroutineUtils::IndexAction callback_;
    CoroutineUtils::Action onFinish_;
};

// Waits exactly once, even for a delay of zero, so the callback never runs inside the first Run.
class TimedDelayTask final : public WaitingTask {
public:
    TimedDelayTask(CoroutineUtils& s, float delayTime, CoroutineUtils::Action callback)
        : s_(s), delayTime_(delayTime), callback_(std::move(callback)) {}
    const TaskWait* Run() override {
        if (!waited_) {
            waited_ = true;
            return &s_.TimedWait(delayTime_);
        }
        if (callback_) callback_();
        return nullptr;
    }

private:
    CoroutineUtils& s_;
    float delayTime_;
    bool waited_ = false;
    CoroutineUtils::Action callback_;
};

// Waits delayTime_ before each repetition. With loop 2 the first Run only waits, the second calls
// callback(0) and waits again, and the third calls callback(1) and then onFinish. With loop zero
// or less, onFinish runs in the first Run.
class TimedLoopTask final : public WaitingTask {
public:
    TimedLoopTask(CoroutineUtils& s, int loop, float delayTime, CoroutineUtils::IndexAction callback,
                  CoroutineUtils::Action onFinish)
        : s_(s),
          loop_(loop),
          delayTime_(delayTime),
          callback_(std::move(callback)),
          onFinish_(std::move(onFinish)) {}
    const TaskWait* Run() override {
        // The wait is looked up once, before the first repetition, even when there is none.
        if (!wait_) wait_ = &s_.TimedWait(delayTime_);
        if (waiting_) {
            waiting_ = false;
            int i = index_++;
            if (callback_) callback_(i);
        }
        if (index_ < loop_) {
            waiting_ = true;
            return wait_;
        }
        if (onFinish_) onFinish_();
        return nullptr;
    }

private:
    CoroutineUtils& s_;
    int loop_;
    float delayTime_;
    // Points into the component's wait cache and is kept across Runs, so cached waits must stay at
    // their address when other durations are added.
    const TaskWait* wait_ = nullptr;
    int index_ = 0;
    bool waiting_ = false;
    CoroutineUtils::IndexAction callback_;
    CoroutineUtils::Action onFinish_;
};

// Moves from start_ to end_ over time_ seconds, adding the frame's share to the progress before
// each wait and reporting after it. Intermediate values go out only on every second resume: with
// time 1 and steps of 0.25, the resume at 0.25 is silent and the one at 0.5 reports the midpoint.
// From progress 1 on, end_ itself is passed, so the last value carries no rounding error.
class LerpTask final : public WaitingTask {
public:
    LerpTask(CoroutineUtils& s, float start, float end, float time, CoroutineUtils::ValueAction frameCall,
             CoroutineUtils::Action completeCall)
        : s_(s),
          start_(start),
          end_(end),
          time_(time),
          frameCall_(std::move(frameCall)),
          completeCall_(std::move(completeCall)) {}
    const TaskWait* Run() override {
        for (;;) {
            if (!waiting_) {
                // A duration that is not positive (or NaN) would never finish or would run
                // backwards: treat it as done at once.
                if (time_ > 0)
                    progress_ = progress_ + s_.DeltaTime() / time_;
                else
                    progress_ = std::numeric_limits<float>::infinity();
                // Marks that the next Run resumes after the wait and must report this progress
                // before adding more.
                waiting_ = true;
                return &s_.EndOfFrameWait();
            }
            waiting_ = false;
            ++frames_;
            if (progress_ >= 1.0f) {
                if (frameCall_) frameCall_(end_);
            } else if (frames_ >= 2) {
                frames_ = 0;
                if (frameCall_) frameCall_(start_ + (end_ - start_) * progress_);
            }
            // Progress of exactly 1 goes round once more, so frameCall can receive end_ twice
            // before completeCall. The negated test also ends the loop if progress is NaN.
            if (!(progress_ <= 1.0f)) break;
        }
        if (completeCall_) completeCall_();
        return nullptr;
    }

private:
    CoroutineUtils& s_;
    float start_;
    float end_;
    float time_;
    float progress_ = 0.0f;
    int frames_ = 0;
    bool waiting_ = false;
    CoroutineUtils::ValueAction frameCall_;
    CoroutineUtils::Action completeCall_;
};

}  // namespace

CoroutineUtils::CoroutineUtils() : endOfFrameWait_(TaskWait::EndOfFrame()) {
    loop_.reserve(64);
}

// Loop actions and cached timed waits are not copied: the copy starts with an empty list and
// builds its own waits.
CoroutineUtils::CoroutineUtils(const CoroutineUtils& other)
    : engine::ComponentOf<CoroutineUtils>(other), endOfFrameWait_(TaskWait::EndOfFrame()) {
    loop_.reserve(64);
}

CoroutineUtils::~CoroutineUtils() {
    // The component may be destroyed when no runtime is current; there is then no slot to clear.
    if (!engine::Runtime::HasCurrent()) return;
    if (auto* slot = engine::Runtime::Current().Find<CoroutineUtilsSlot>(); slot && slot->instance == this)
        slot->instance = nullptr;
}

// Null when no runtime is current or no component has registered, so callers must check.
CoroutineUtils* CoroutineUtils::Instance() {
    if (!engine::Runtime::HasCurrent()) return nullptr;
    return engine::Runtime::Current().Get<CoroutineUtilsSlot>().instance;
}

// Returns the component already in use, if there is one, and then leaves the given world
// untouched. Otherwise the new object is made persistent before the component is added.
CoroutineUtils& CoroutineUtils::CreatePersistent(engine::World& world) {
    if (CoroutineUtils* current = Instance()) return *current;
    engine::SceneObject* object = world.Create("CoroutineUtils");
    object->SetPersistent(true);
    return *object->AddComponent<CoroutineUtils>();
}

void CoroutineUtils::OnCreate() {
    // The component created last takes over the slot.
    GetRuntime().Get<CoroutineUtilsSlot>().instance = this;
}

void CoroutineUtils::OnDestroy() {
    // Tasks waiting on this object are dropped (and freed) by the wait queue with the object.
    auto* slot = GetRuntime().Find<CoroutineUtilsSlot>();
    // Cleared only if the slot still names this component; otherwise an older one going away would
    // unregister its successor.
    if (slot && slot->instance == this) slot->instance = nullptr;
}

void CoroutineUtils::Update() {
    // By position, checking the current length at every step, without copying the list: an entry
    // appended during the walk runs this frame; when an entry removes itself or an earlier one,
    // the entry sliding into the freed position waits for the next frame.
    for (std::size_t i = 0; i < loop_.size(); ++i) {
        LoopAction act = loop_[i];  // the call may grow the list and move its storage
        act();
    }
}

// An action already in the list is not added again, so it runs once per Update and one removeLoop
// is enough to stop it.
void CoroutineUtils::registLoop(LoopAction act) {
    if (std::find(loop_.begin(), loop_.end(), act) != loop_.end()) return;
    loop_.push_back(act);
}

void CoroutineUtils::removeLoop(LoopAction act) {
    auto it = std::find(loop_.begin(), loop_.end(), act);
    // Erasing keeps the order of the remaining actions; an unknown action is ignored.
    if (it != loop_.end()) loop_.erase(it);
}

void CoroutineUtils::StartTask(std::unique_ptr<WaitingTask> task) {
    // Qualified because the member of the same name hides the free function. The task is tied to
    // the owner object, which keeps it from running after the component it refers to is gone.
    game::StartTask(*Owner(), std::move(task));
}

// Keys that compare equal must hash equal, but 0 and -0 differ in their bits, so zero is
// normalised first. NaNs are folded to one bit pattern for the hash; whether they share an entry
// is up to the map's equality.
std::size_t CoroutineUtils::FloatKeyHash::operator()(float key) const {
    if (key == 0.0f) key = 0.0f;  // -0 and 0 are one key
    if (key != key) key = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return std::hash<std::uint32_t>()(bits);
}

// Creates the wait for a duration on first request and returns the same one afterwards. The
// reference points into the cache, and running tasks rely on it.
const TaskWait& CoroutineUtils::TimedWait(float seconds) {
    auto it = timedWaits_.find(seconds);
    if (it == timedWaits_.end()) it = timedWaits_.emplace(seconds, TaskWait::Seconds(seconds)).first;
    return it->second;
}

float CoroutineUtils::DeltaTime() const {
    return GetRuntime().Clock().DeltaTime();
}

// Only builds the task; nothing runs until it is started, as DelayFrame does. The assert
// disappears in builds with NDEBUG, where an empty callback is simply skipped at the end of the
// wait.
std::unique_ptr<WaitingTask> CoroutineUtils::FrameDelay(int count, Action callback) {
    assert(callback && "FrameDelay needs a callback");
    return std::make_unique<FrameDelayTask>(*this, count, std::move(callback));
}

void CoroutineUtils::DelayFrame(int count, Action callback) {
    StartTask(FrameDelay(count, std::move(callback)));
}

// Either callback may be empty here: the task tests both before calling, so the waits still take
// place.
std::unique_ptr<WaitingTask> CoroutineUtils::DelayLoopFrame(int count, int frameSpace, IndexAction callback,
                                                            Action onFinish) {
    return std::make_unique<FrameLoopTask>(*this, count, frameSpace, std::move(callback),
                                           std::move(onFinish));
}

void CoroutineUtils::DelayFrameLoop(int count, int frameSpace, IndexAction callback, Action onFinish) {
    StartTask(DelayLoopFrame(count, frameSpace, std::move(callback), std::move(onFinish)));
}

std::unique_ptr<WaitingTask> CoroutineUtils::DelayTime(float delayTime, Action callback) {
    assert(callback && "DelayTime needs a callback");
    return std::make_unique<TimedDelayTask>(*this, delayTime, std::move(callback));
}

void CoroutineUtils::Delay(float delayTime, Action callback) {
    StartTask(DelayTime(delayTime, std::move(callback)));
}

std::unique_ptr<WaitingTask> CoroutineUtils::DelayLoopTime(int loop, float delayTime, IndexAction callback,
                                                           Action onFinish) {
    assert(callback && "DelayLoopTime needs a callback");
    return std::make_unique<TimedLoopTask>(*this, loop, delayTime, std::move(callback), std::move(onFinish));
}

void CoroutineUtils::DelayLoop(int loop, float delayTime, IndexAction callback, Action onFinish) {
    StartTask(DelayLoopTime(loop, delayTime, std::move(callback), std::move(onFinish)));
}

// Both callbacks are optional, and the duration is checked by the task rather than here: zero,
// negative or NaN gives one wait, then end and completion.
std::unique_ptr<WaitingTask> CoroutineUtils::IELerpToTarget(float start, float end, float time,
                                                            ValueAction frameCall, Action completeCall) {
    return std::make_unique<LerpTask>(*this, start, end, time, std::move(frameCall), std::move(completeCall));
}

void CoroutineUtils::LerpToTarget(float start, float end, float time, ValueAction frameCall,
                                  Action completeCall) {
    StartTask(IELerpToTarget(start, end, time, std::move(frameCall), std::move(completeCall)));
}

}  // namespace game
