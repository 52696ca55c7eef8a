#pragma once
// Waiting tasks: work that runs in stretches, with a wait between two stretches. A task is a small
// state object; Run() carries it from one wait to the next. Tasks run on a host scene object and
// stop with it: when the host is inactive at the end of a wait, or destroyed, the task is freed
// without running further.

#include <memory>

namespace engine {
class SceneObject;
}

namespace game {

// What a task waits on between two of its stretches. The scheduler keeps one end-of-frame wait
// for every frame-based task and one timed wait per duration, so tasks share these objects.
class TaskWait {
public:
    static TaskWait EndOfFrame() { return TaskWait(true, 0.0f); }
    static TaskWait Seconds(float seconds) { return TaskWait(false, seconds); }

    bool IsEndOfFrame() const { return endOfFrame_; }
    float Seconds() const { return seconds_; }

private:
    TaskWait(bool endOfFrame, float seconds) : seconds_(seconds), endOfFrame_(endOfFrame) {}
    float seconds_;
    bool endOfFrame_;
};

class WaitingTask {
public:
    WaitingTask() = default;
    WaitingTask(const WaitingTask&) = delete;
    WaitingTask& operator=(const WaitingTask&) = delete;
    virtual ~WaitingTask() = default;

    // Runs the next stretch and returns the wait that ends it, or null when the task is over.
    // The returned wait must outlive the wait itself (the shared waits of the scheduler do).
    virtual const TaskWait* Run() = 0;

private:
    friend void StartTask(engine::SceneObject& host, std::unique_ptr<WaitingTask> task);
    friend struct TaskRunner;
    engine::SceneObject* host_ = nullptr;
};

// Runs the task's first stretch now, inside this call; every later stretch runs when the wait
// before it ends. A started task cannot be stopped from outside; it is freed when it ends or is
// dropped with its host. The host must not be freed while one of its task's stretches runs.
void StartTask(engine::SceneObject& host, std::unique_ptr<WaitingTask> task);

}  // namespace game
