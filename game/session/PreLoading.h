#pragma once
// The loading screen of the boot scene: the bar, the held-back load of the game scene, and the
// first-launch records (the player's creation time, its day keys and the early-retention events).
//
// The bar advances 0.02 a frame up to its target, which is 0 until the login succeeds (so the bar
// moves once, to 0.02, and waits) and then 1. Once the bar is full and the load has reached 0.9,
// the game scene is let in. While the login keeps failing, or waits out a server's Retry-After, a
// line under the bar says that the game is waiting for the network.

#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Image;
class SceneLoadOperation;
class SceneObject;
}  // namespace engine

namespace game {

class PreLoading : public engine::ComponentOf<PreLoading> {
public:
    static constexpr const char* GameSceneName = "Game";
    static constexpr float onceAdd = 0.02f;
    // Failed logins in a row after which the network line shows.
    static constexpr int NetworkLineAfterFailures = 3;
    static constexpr const char* NetworkLineText = "Waiting for the network…";

    // The bar ("Bar/process"), the push slots and the network line ("NetworkTip"), found by name.
    engine::Image* process = nullptr;
    engine::Image* PUSH_Logo = nullptr;
    engine::Image* PUSH_LivingImg = nullptr;
    engine::SceneObject* networkTip = nullptr;

    bool PROCESS_Enable = false;
    float nowProcess = 0;
    float targetProcess = 0;
    std::shared_ptr<engine::SceneLoadOperation> asyncResult;

    static PreLoading* Instance();

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartProcess();
    void SetTargetProcess(float target) { targetProcess = target; }
    void GoGameScene();
    void SetCreateTime();
    void LoginLogCheck();

    // The day key of the date `days` after the given local date.
    static std::string DayKeyAfter(int year, int month, int day, int days);
};

}  // namespace game
