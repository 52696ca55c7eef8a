#pragma once
// The boot scene's driver, alive for the whole run (its object carries DontDestroyMe). At start:
// the device settings (portrait, no screen sleep, one pointer, 60 frames a second), the background
// load of the game scene, the sound objects' parent, the services in their order, the vibrations,
// the day check, then the device login. A failed login asks again (the backend wrapper spaces the
// attempts); a successful one gives the account its display name, asks for the first leaderboard
// upload and lets the bar run full.
//
// Afterwards it serves the whole game: a pause reaches the ad network, a resume (or regained focus)
// runs the day check, and the application's end stores the offline time stamp.

#include "engine/scene/Component.h"

namespace engine {
class World;
}

namespace game {

class Launcher : public engine::ComponentOf<Launcher> {
public:
    static constexpr const char* ObjectName = "Launcher";
    static constexpr int TargetFrameRate = 60;

    static Launcher* Instance();

    // Without a boot scene (tests, benchmarks that load the game scene themselves): the persistent
    // launcher object with the start sequence minus the loading screen and the login.
    static Launcher& CreateWithoutBootScene(engine::World& world);

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    void PlayFabLogin();
    void GoGame();
    void SetPreLoaingProcess(float target);

    bool LoggedIn() const { return loggedIn_; }

private:
    void StartSequence(bool withBootScene);
    bool started_ = false;
    bool loggedIn_ = false;
};

}  // namespace game
