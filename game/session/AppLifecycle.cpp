/*
 * Connects the application's start, pause, focus and quit notices to the ad manager, the day check
 * and the offline time stamp.
 */
#include "game/session/AppLifecycle.h"

#include "engine/core/Runtime.h"
#include "engine/scene/World.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameSettings.h"
#include "game/core/OfflineTimeManager.h"
#include "game/session/GameDayManager.h"

namespace game {

AppLifecycle& AppLifecycle::CreatePersistent(engine::World& world) {
    // A second call returns here, so the services are not started twice.
    if (engine::SceneObject* existing = world.Find(ObjectName))
        if (auto* lifecycle = existing->GetComponent<AppLifecycle>()) return *lifecycle;
    engine::SceneObject* host = world.Create(ObjectName);
    host->SetPersistent(true);
    auto* lifecycle = host->AddComponent<AppLifecycle>();
    engine::Runtime& runtime = world.GetRuntime();
    // The simulation settings have to be in place before Start; without a GameSettings object this
    // step is skipped.
    if (const GameSettings* settings = runtime.Find<GameSettings>())
        SDKManager::ConfigureAdSimulation(settings->ads);
    SDKManager::Start();
    GameDayManager::Instance().OnApplicationFocus();
    return *lifecycle;
}

void AppLifecycle::OnApplicationPause(bool paused) {
    if (!paused) GameDayManager::Instance().OnApplicationFocus();
    SDKManager::OnApplicationPause(paused);
}

// A resume that also brings focus back runs the day check twice.
void AppLifecycle::OnApplicationFocus(bool focused) {
    if (focused) GameDayManager::Instance().OnApplicationFocus();
}

void AppLifecycle::OnApplicationQuit() {
    OfflineTimeManager::Instance().SetOfflineTime();
}

}  // namespace game
