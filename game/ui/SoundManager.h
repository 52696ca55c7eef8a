#pragma once
// The game's two sound effects and the sound and vibration switches. Every sound plays on its own
// scene object under the stage, so sounds overlap freely; when its clip has played out the object
// is switched off and kept for the next sound of the same clip, so a steady run of taps makes no
// objects.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/foundation/ResourcesUtils.h"

namespace engine {
class SceneObject;
}

namespace game {

class SoundManager {
public:
    static constexpr std::string_view Sound_UIBtnClick = "audio/UIBtnClick";
    static constexpr std::string_view Sound_BlockClick = "audio/BlockClick";

    static SoundManager& GetInstance();

    // The launcher hands over its own object, which lives for the whole run; then Init().
    void Register(engine::SceneObject* stageObj);
    // The switches from the store ("gamesound", "gamevibrate"; a missing key counts as on).
    void Init();
    bool Initialised() const { return initialised_; }
    void SetSound(bool enable, bool save);
    // Always stored.
    void SetVibration(bool enable);

    void PlayUIBtnClick();
    void PlayBlockClick();
    // A light impact when vibration is on.
    void PlayVibration();
    void PlaySound(std::string_view name);

    // Clips by path, from the resource cache (null: the clip cannot be loaded).
    std::map<std::string, const AudioClip*, std::less<>> list;
    // Where playing sounds are created. Without a registered stage a persistent one of our own is
    // made, so that sound objects never die with a scene while their destruction is pending.
    engine::Handle<engine::SceneObject> stage;

private:
    engine::SceneObject* Stage();
    // Stops a played-out sound and keeps its object for the next play of its clip.
    void Park(engine::SceneObject* obj);
    void SetStage(engine::SceneObject* stageObj);
    bool initialised_ = false;
    // Played-out sound objects by clip, switched off.
    std::map<std::string, std::vector<engine::Handle<engine::SceneObject>>, std::less<>> parked_;
};

}  // namespace game
