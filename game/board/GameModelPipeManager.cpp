/*
 * Plays one animation per request on a copy of a template object and runs the request's callback
 * when the clip ends. DoAnimation takes a copy from the pool or makes one, records it with its
 * callback in playing_ and starts the clip; OnPipeEnd looks the copy up, returns it to the pool
 * and then calls back. Init supplies the template, its pose and the clip name that these steps
 * rely on.
 */
#include "game/board/GameModelPipeManager.h"

#include <utility>

#include "engine/animation/Animation.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/foundation/AnimationCall.h"
#include "game/foundation/GameUtils.h"

namespace game {

GameModelPipeManager& GameModelPipeManager::Instance() {
    return engine::Runtime::Current().Get<GameModelPipeManager>();
}

GameModelPipeManager::GameModelPipeManager() {
    pipePools.reserve(16);
    playing_.reserve(16);
}

void GameModelPipeManager::Init(engine::SceneObject* totalPoolTrans) {
    engine::World& world = engine::Runtime::Current().GetWorld();
    pipeTemplate = world.Find(kTemplatePath);
    if (pipeTemplate) {
        pipePosition = pipeTemplate->Position();
        pipeRotation = pipeTemplate->Rotation();
        pipeScale = pipeTemplate->LocalScale();
        // The animation's current clip gives the name; with none set, the first in its list does.
        if (auto* animation = pipeTemplate->GetComponent<engine::Animation>())
            if (const engine::AnimationClip* clip =
                    animation->CurrentClip() ? animation->CurrentClip()
                                             : (animation->clips.empty() ? nullptr : &animation->clips[0]))
                clipName_ = clip->name;
    }
    pipePoolsParent = GameUtils::Create("Pipe", totalPoolTrans);
    pipePools.clear();
    playing_.clear();
}

engine::SceneObject* GameModelPipeManager::GetPipe(bool& fromPool) {
    if (!pipePools.empty()) {
        fromPool = true;
        engine::SceneObject* pipe = pipePools.back();
        pipePools.pop_back();
        return pipe;
    }
    fromPool = false;
    return pipeTemplate->GetWorld().Instantiate(*pipeTemplate, nullptr);
}

void GameModelPipeManager::SetTransformInfo(engine::SceneObject* target) {
    // Detached first, so that the template's recorded pose applies without any influence from the
    // pool container's own transform.
    target->SetParent(nullptr, true);
    target->SetPosition(pipePosition);
    target->SetRotation(pipeRotation);
    target->SetLocalScale(pipeScale);
}

void GameModelPipeManager::PipeRecycle(engine::SceneObject* target) {
    target->SetParent(pipePoolsParent, true);
    pipePools.push_back(target);
}

void GameModelPipeManager::DoAnimation(std::function<void()> completedCall) {
    if (!pipeTemplate) {
        // No pipe in the scene: the payout still happens, at once.
        if (completedCall) completedCall();
        return;
    }
    bool fromPool = false;
    engine::SceneObject* pipe = GetPipe(fromPool);
    SetTransformInfo(pipe);
    auto* animation = pipe->GetComponent<engine::Animation>();
    AnimationCall* call = nullptr;
    // A pooled copy still has the component and end event from its first use, so only a new one is
    // wired. The handler holds just the pipe and looks the callback up in playing_, which lets it
    // serve later uses too.
    if (!fromPool) {
        call = pipe->AddComponent<AnimationCall>();
        // The clip reports its end (at its full length) to the new AnimationCall.
        if (animation) {
            animation->SetEndEvent(clipName_, std::string(AnimationCall::AnimationCallName));
            animation->Stop();
        }
        call->CompletedCall = [this, pipe] { OnPipeEnd(pipe); };
    }
    // Recorded before the start, because OnPipeEnd finds the callback only through this entry; a
    // copy without an animation ends right below.
    playing_.push_back({pipe, std::move(completedCall)});
    if (animation) {
        animation->Stop();
        animation->Play(clipName_);
    } else {
        OnPipeEnd(pipe);
    }
}

void GameModelPipeManager::OnPipeEnd(engine::SceneObject* pipe) {
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        if (playing_[i].pipe != pipe) continue;
        // The callback is moved out and its entry erased before it runs, since it may call
        // DoAnimation again, which changes playing_ and can take this same pipe from the pool. A
        // pipe with no entry is ignored, so a second end report does not pay twice.
        std::function<void()> call = std::move(playing_[i].call);
        playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
        PipeRecycle(pipe);
        if (call) call();
        return;
    }
}

}  // namespace game
