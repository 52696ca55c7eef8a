#pragma once
// What the application does at its edges while the game has no boot scene of its own: at start it
// starts the online services (with the ad simulation from the settings) and runs the day check;
// on pause it tells the ad network, and on resume or regained focus it runs the day check again;
// when the application ends it stores the offline time stamp. A component on a persistent object,
// so it lives through scene changes and hears the application notices.

#include "engine/scene/Component.h"

namespace engine {
class World;
}

namespace game {

class AppLifecycle : public engine::ComponentOf<AppLifecycle> {
public:
    static constexpr const char* ObjectName = "AppLifecycle";

    // The persistent object "AppLifecycle" with this component; the one there is when it exists.
    // Starts the services and runs the first day check.
    static AppLifecycle& CreatePersistent(engine::World& world);

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
};

}  // namespace game
