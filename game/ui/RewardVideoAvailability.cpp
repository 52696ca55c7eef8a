#include "game/ui/RewardVideoAvailability.h"

#include "engine/core/Runtime.h"
#include "game/ads/SDKManager.h"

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

}  // namespace game
