#pragma once
// The screens' view of rewarded-video readiness: listeners told at once and on every change, and
// a direct question. Both come from the advertising facade.

#include <functional>

namespace game {

class RewardVideoAvailability {
public:
    using Listener = std::function<void(bool)>;

    static RewardVideoAvailability& GetInstance();

    // Calls the new listener at once with the current readiness, then on every change.
    void Register(Listener listener);
    bool IsReady() const;
    // For tests and tools: the simulated network has a rewarded video ready (or none from now on),
    // and the change reaches the listeners at once instead of at the next frame. Starts the ad
    // wrapper if nobody has; a change to the same readiness tells nobody.
    void SetReady(bool ready);
};

}  // namespace game
