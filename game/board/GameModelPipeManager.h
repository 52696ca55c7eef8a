#pragma once
// The machine's pipe: every payout plays one pipe animation and is paid when it ends. Payouts that
// overlap play on separate copies of the pipe template; idle copies wait in a pool under the game's
// (inactive) pool container, and the pool grows to the largest number ever playing at once.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameModelPipeManager {
public:
    static constexpr const char* kTemplatePath = "/model_pipe";

    engine::Handle<engine::SceneObject> pipeTemplate;
    engine::Vector3 pipePosition{};
    engine::Quaternion pipeRotation{};
    engine::Vector3 pipeScale{1, 1, 1};
    engine::Handle<engine::SceneObject> pipePoolsParent;
    std::vector<engine::SceneObject*> pipePools;

    static GameModelPipeManager& Instance();

    GameModelPipeManager();

    void Init(engine::SceneObject* totalPoolTrans);
    // Plays one pipe animation; completedCall (when given) runs once, when it has ended.
    void DoAnimation(std::function<void()> completedCall);
    engine::SceneObject* GetPipe(bool& fromPool);
    void SetTransformInfo(engine::SceneObject* target);
    void PipeRecycle(engine::SceneObject* target);

    // Pipes playing right now.
    int PlayingCount() const { return static_cast<int>(playing_.size()); }

private:
    struct Playing {
        engine::SceneObject* pipe;
        std::function<void()> call;
    };
    void OnPipeEnd(engine::SceneObject* pipe);

    // Kept here rather than in each pipe's callback, so that starting a pipe allocates nothing.
    std::vector<Playing> playing_;
    std::string clipName_;
};

}  // namespace game
