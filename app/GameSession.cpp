#include "app/GameSession.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/resources/SceneManager.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "game/core/GameSettings.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/session/AppLifecycle.h"
#include "game/session/GameComponents.h"
#include "game/session/GameWiring.h"
#include "game/ui/FlowLightShader.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/device/DeviceBridge.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace quorbital {

GameSession::GameSession(GameSessionDesc desc) {
    dataDir_ = engine::ResolveDataDirectory(desc.dataDir, AppName);
    engine::RuntimeDesc rd = std::move(desc.runtime);
    if (rd.store)
        ;  // the caller's own store
    else if (desc.memoryStore)
        rd.store = std::make_unique<engine::MemoryPreferenceStore>();
    else
        rd.store = std::make_unique<engine::SqlitePreferenceStore>(
            engine::SqlitePreferenceStoreDesc{.dataDir = dataDir_});
    runtime_ = std::make_unique<engine::Runtime>(std::move(rd));

    std::string settingsError;
    game::GameSettings settings = game::GameSettings::Load(dataDir_, settingsError);
    if (!settingsError.empty()) engine::Log::Warning(settingsError);
    runtime_->Install(std::make_unique<game::GameSettings>(settings));
    // The installation's device id lives with its other files; a memory-only run keeps the fixed one.
    if (!desc.memoryStore) sdk::DeviceBridge::Install(std::make_unique<sdk::DesktopDeviceBridge>(dataDir_));
    // So do the analytics logs, the push token and the push inbox; a memory-only run keeps the
    // latest events in memory and has no inbox.
    if (!desc.memoryStore) {
        sdk::FacebookSdk::Instance().Log().SetFile(dataDir_ + "/analytics/facebook.jsonl");
        sdk::FirebaseApp::Instance().Log().SetFile(dataDir_ + "/analytics/firebase.jsonl");
        sdk::FirebaseMessaging::Instance().SetDataDirectory(dataDir_);
    }

    engine::PreferenceStore& store = runtime_->Store();
    for (const Command& p : desc.prefs) {
        if (p.prefType == "int")
            store.SetInt(p.key, std::atoi(p.value.c_str()));
        else if (p.prefType == "float")
            store.SetFloat(p.key, std::strtof(p.value.c_str(), nullptr));
        else
            store.SetString(p.key, p.value);
    }
    game::RegisterGameComponents(runtime_->GetResources());
    if (!game::RegisterFlowLightShader(runtime_->GetPlatform()))
        engine::Log::Warning("the flowing-light shader did not build; its materials draw unlit");
}

GameSession::~GameSession() = default;

bool GameSession::Start(std::string& error) {
    game::CoroutineUtils::CreatePersistent(runtime_->GetWorld());
    // Before the scene, as a launcher would: the services in their order (backend, Facebook,
    // Firebase, the ad network, simulated as the settings say), then the day check.
    game::AppLifecycle::CreatePersistent(runtime_->GetWorld());
    game::InstallGameWiring();
    if (!runtime_->Scenes().LoadScene("Game", &error)) return false;
    return true;
}

}  // namespace quorbital
