/*
 * Keeps no readiness of its own: listeners and questions go straight to SDKManager, and SetReady
 * acts on the simulated network.
 */
#include "game/ui/RewardVideoAvailability.h"

#include "engine/core/Runtime.h"
#include "game/ads/IronSourceSDK.h"
#include "game/ads/SDKManager.h"
#include "sdk/ads/AdNetwork.h"

namespace game {

RewardVideoAvailability& RewardVideoAvailability::GetInstance() {
    return engine::Runtime::Current().Get<RewardVideoAvailability>();
}

void RewardVideoAvailability::Register(Listener listener) {
    SDKManager::RegisterRewardVideoAvailability(std::move(listener));
}

bool RewardVideoAvailability::IsReady() const {
    return SDKManager::IsRewardVideoReady();
}

// The order matters: the wrapper is started first, then the next answer is set, and Poll comes
// last so that it works with the new answer.
void RewardVideoAvailability::SetReady(bool ready) {
    DeraZezuDOR::IronSourceSDK::GetInstance().Init();
    sdk::AdNetwork& network = sdk::AdNetwork::Instance();
    network.SetNextRewardAnswer(ready ? sdk::RewardAnswer::Granted : sdk::RewardAnswer::NoVideo);
    network.Poll();
}

}  // namespace game
