#pragma once
// The widgets of the overlay laid over the board (the game canvas): the monitor with the player's
// lifetime coin total, the mark that invites the player to claim the offered block, and one mark
// per locked board area, hidden once the area is unlocked.
//
// Expected below the overlay:
//   Monitor/UserTotal      text of the coin total
//   Monitor/AdMaxBlock     the offered block's mark, with video marks LoadingIcon and AdIcon
//   InMap/MapLock/<key>    one mark per lock key; a lock opened by video has Loading and Ad

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameUIManager {
public:
    static GameUIManager& Instance();
    GameUIManager() = default;
    GameUIManager(const GameUIManager&) = delete;
    GameUIManager& operator=(const GameUIManager&) = delete;

    // Once per game-scene start, by the screen manager, with the overlay's root.
    void InitUI(engine::SceneObject* gameCanvasRect);
    void InitMapLockUI(engine::SceneObject* mapLockUIParent);
    // Registers the listeners; both call back at once.
    void Init();

    void UpdateTotalMoney(double nowTotalCoin);
    // Shows the mark of every lock whose key is not in the list, hides the others.
    void MapUnlock(const std::vector<std::string>& unlockKey);
    void SetAdMaxBlock(bool visible);

    engine::Handle<engine::SceneObject> canvasRect;
    std::map<std::string, engine::Handle<engine::SceneObject>, std::less<>> mapLocksUI;
    engine::Handle<engine::Text> monitorTotalMoneyShow;
    engine::Handle<engine::SceneObject> adGetMaxBlockGo;

private:
    void Forget();
    bool listening_ = false;
};

}  // namespace game
