/*
 * Runs the boot steps in a fixed order and then passes the application's pause, focus and quit
 * events on to the services. StartSequence does the work once, whether it is entered from Start in
 * the boot scene or from CreateWithoutBootScene. With a boot scene it ends in PlayFabLogin, whose
 * success leads to GoGame, and that raises the loading bar's target so the game scene can open.
 */
#include "game/session/Launcher.h"

#include "engine/core/Runtime.h"
#include "engine/scene/World.h"
#include "game/ads/SDKManager.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameSettings.h"
#include "game/core/GameZone.h"
#include "game/core/OfflineTimeManager.h"
#include "game/core/PlayerStatistics.h"
#include "game/session/DontDestroyMe.h"
#include "game/session/GameDayManager.h"
#include "game/session/PreLoading.h"
#include "game/ui/PhoneVibrationsManager.h"
#include "game/ui/SoundManager.h"

namespace game {

namespace {

struct LauncherSlot {
    Launcher* instance = nullptr;
};

// What the account needs once it is logged in: its display name (once per installation), then the
// first leaderboard upload (the rank data's first use, which also starts its timers).
void GiveAccountNameAndFirstUpload() {
    GameZone::LoadRobotName();
    ChampionsRankDataManager::Instance().UpdateServer();
}

}  // namespace

// Uses Find, so asking before any launcher exists gives null instead of creating an empty slot.
Launcher* Launcher::Instance() {
    engine::Runtime& runtime = engine::Runtime::Current();
    LauncherSlot* slot = runtime.Find<LauncherSlot>();
    return slot ? slot->instance : nullptr;
}

Launcher& Launcher::CreateWithoutBootScene(engine::World& world) {
    if (Launcher* existing = Instance()) return *existing;
    engine::SceneObject* host = world.Create(ObjectName);
    host->AddComponent<DontDestroyMe>();
    Launcher* launcher = host->AddComponent<Launcher>();
    // Called directly rather than left to Start. It sets started_, so a later Start returns at
    // once and cannot bring in the login.
    launcher->StartSequence(false);
    return *launcher;
}

void Launcher::OnCreate() {
    GetRuntime().Get<LauncherSlot>().instance = this;
}

void Launcher::OnDestroy() {
    LauncherSlot& slot = GetRuntime().Get<LauncherSlot>();
    // Cleared only if the slot still points here, so a launcher that registered later keeps its
    // place.
    if (slot.instance == this) slot.instance = nullptr;
}

void Launcher::Start() {
    StartSequence(true);
}

void Launcher::StartSequence(bool withBootScene) {
    if (started_) return;
    started_ = true;
    engine::Runtime& runtime = GetRuntime();
    runtime.GetPlatform().ApplyDeviceSettings(
        {.portrait = true, .neverSleep = true, .multiTouch = false, .targetFrameRate = TargetFrameRate});
    // The load begins before the services start, so both proceed during the login. PreLoading
    // registers itself in OnCreate, which has to have happened by now.
    if (withBootScene)
        if (PreLoading* loading = PreLoading::Instance()) loading->StartProcess();
    SoundManager::GetInstance().Register(Owner());
    // The simulation settings go in before SDKManager::Start so that the services start with them.
    // Without GameSettings in the runtime this step is skipped.
    if (const GameSettings* settings = runtime.Find<GameSettings>())
        SDKManager::ConfigureAdSimulation(settings->ads);
    SDKManager::Start();
    PhoneVibrationsManager::GetInstance().Init();
    GameDayManager::Instance().OnApplicationFocus();
    if (withBootScene) PlayFabLogin();
}

void Launcher::PlayFabLogin() {
    // Each failure calls this method again, with no limit on the attempts here. Both callbacks
    // hold this launcher, so it has to outlive a pending login.
    SDKManager::PlayFabLogin([this] { GoGame(); }, [this] { PlayFabLogin(); });
}

void Launcher::GoGame() {
    loggedIn_ = true;
    GiveAccountNameAndFirstUpload();
    SetPreLoaingProcess(1);
}

void Launcher::SetPreLoaingProcess(float target) {
    if (PreLoading* loading = PreLoading::Instance()) loading->SetTargetProcess(target);
}

void Launcher::OnApplicationPause(bool paused) {
    // Statistics are written out on the way into the background, since a paused application may be
    // ended without a quit event.
    if (paused) PlayerStatistics::Instance().Flush();
    if (!paused) GameDayManager::Instance().OnApplicationFocus();
    SDKManager::OnApplicationPause(paused);
}

void Launcher::OnApplicationFocus(bool focused) {
    // A resume may report both an unpause and a regained focus; the second day check then finds
    // the day already stored.
    if (focused) GameDayManager::Instance().OnApplicationFocus();
}

void Launcher::OnApplicationQuit() {
    PlayerStatistics::Instance().Flush();
    OfflineTimeManager::Instance().SetOfflineTime();
}

}  // namespace game
