#include "game/ui/RewardVideoAvailability.h"

#include "engine/core/Runtime.h"

namespace game {

RewardVideoAvailability& RewardVideoAvailability::GetInstance() {
    return engine::Runtime::Current().Get<RewardVideoAvailability>();
}

void RewardVideoAvailability::Register(Listener listener) {
    listeners_.push_back(std::move(listener));
    listeners_.back()(ready_);
}

void RewardVideoAvailability::SetReady(bool ready) {
    if (ready == ready_) return;
    ready_ = ready;
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](ready);
}

}  // namespace game
