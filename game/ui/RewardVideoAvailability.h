#pragma once
// The screens' view of rewarded-video readiness: listeners told at once and on every change, and
// a direct question. Until the advertising facade is wired in, this stand-in is the source: no
// video is ever ready unless something sets it (tests, the scenario runner).
// TODO(ads): forward Register/IsReady to SDKManager's RegisterRewardVideoAvailability and
// IsRewardVideoReady once the facade lands, and drop SetReady.

#include <deque>
#include <functional>

namespace game {

class RewardVideoAvailability {
public:
    using Listener = std::function<void(bool)>;

    static RewardVideoAvailability& GetInstance();

    // Calls the new listener at once with the current readiness, then on every change.
    void Register(Listener listener);
    bool IsReady() const { return ready_; }
    // A change calls every listener in registration order; the same value again calls none.
    void SetReady(bool ready);

private:
    bool ready_ = false;
    // A deque keeps each listener in place while a listener registers another during a call.
    std::deque<Listener> listeners_;
};

}  // namespace game
