#include "game/foundation/WaitingTask.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

struct TaskRunner {
    // The resume and dropped callbacks capture only the task pointer, so they fit in the
    // function object's own storage: entering a wait allocates nothing.
    static void Continue(WaitingTask* task) {
        const TaskWait* wait = task->Run();
        if (!wait) {
            delete task;
            return;
        }
        engine::SceneObject* host = task->host_;
        engine::WaitQueue& waits = host->GetWorld().GetRuntime().Waits();
        auto resume = [task] { Continue(task); };
        auto dropped = [task] { delete task; };
        if (wait->IsEndOfFrame())
            waits.WaitEndOfFrame(host, resume, dropped);
        else
            waits.WaitSeconds(host, wait->Seconds(), resume, dropped);
    }
};

void StartTask(engine::SceneObject& host, std::unique_ptr<WaitingTask> task) {
    if (!task) return;
    task->host_ = &host;
    TaskRunner::Continue(task.release());
}

}  // namespace game
