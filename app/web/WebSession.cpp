/*
 * Builds the runtime from the page's parts and installs what the game looks up in it, all in the
 * constructor, so that Start has only to connect the game's services and load the boot scene. Call
 * Start once the store has its saved values.
 */
#include "app/web/WebSession.h"

#include "app/SessionFrames.h"
#include "app/web/WebDeviceBridge.h"
#include "engine/core/Log.h"
#include "engine/resources/SceneManager.h"
#include "game/core/GameSettings.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/PlayFabSDK.h"
#include "game/session/GameComponents.h"
#include "game/session/GameWiring.h"
#include "game/ui/FlowLightShader.h"

namespace quorbital::web {

WebSession::WebSession(WebSessionDesc desc) : desc_(std::move(desc)) {
    // Moves the runtime's parts out of desc_; after this only backendUrl is still good to read,
    // and Start needs it.
    runtime_ = std::make_unique<engine::Runtime>(std::move(desc_.runtime));
    // The page has no settings file: the game's documented defaults hold, with the maker's login
    // and event paths on the same server as the API.
    game::GameSettings settings;
    settings.backendUrl = desc_.backendUrl;
    settings.loginHost = desc_.backendUrl;
    settings.eventHost = desc_.backendUrl;
    runtime_->Install(std::make_unique<game::GameSettings>(settings));
    runtime_->Install(std::make_unique<SessionFrames>());
    sdk::DeviceBridge::Install(std::make_unique<WebDeviceBridge>());
    game::RegisterGameComponents(runtime_->GetResources());
    if (!game::RegisterFlowLightShader(runtime_->GetPlatform()))
        engine::Log::Warning("the flowing-light shader did not build; its materials draw unlit");
}

WebSession::~WebSession() = default;

bool WebSession::Start(std::string& error) {
    game::CoroutineUtils::CreatePersistent(runtime_->GetWorld());
    game::InstallGameWiring();
    DeraZezuDOR::PlayFabSDK::GetInstance().SetBackendUrl(desc_.backendUrl);
    // Watching begins before the boot scene loads, so the game scene's arrival cannot be missed.
    SessionFrames::WatchGameScene(*runtime_);
    return runtime_->Scenes().LoadScene("Boot", &error);
}

bool WebSession::InGameScene() {
    // Negative until the game scene arrives; frame 0 counts as arrived.
    return runtime_->Get<SessionFrames>().gameSceneSince >= 0;
}

}  // namespace quorbital::web
