#pragma once
// The upgrades panel: block income, automatic tapping speed and offline earnings per hour. Each
// button shows what its next level gives and costs, in one of its faces: "Free" (income and
// speed, while the day's free level is there), "CoinCost" (affordable) or "AdCost" (coins short:
// the level is offered for a rewarded video). The faces follow every coin change, also while the
// panel is hidden.
//
// Expected below the panel:
//   Middle/IncomeBtn, Middle/SpeedBtn, Middle/OfflineBtn   the upgrade buttons (MyButton), each with
//       Value (text), CoinCost with CoinCost/Cost (text), AdCost with LoadingIcon and AdIcon,
//       and, for income and speed, Free
//   Middle/CloseBtn

#include <cstdint>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class PopToolsUICtrl {
public:
    static PopToolsUICtrl& Instance();
    PopToolsUICtrl() = default;
    PopToolsUICtrl(const PopToolsUICtrl&) = delete;
    PopToolsUICtrl& operator=(const PopToolsUICtrl&) = delete;

    // Once per game-scene start, by the screen manager; ends hidden.
    void InitUI(engine::SceneObject* panel);
    void InitIncomeBtn(engine::SceneObject* button);
    void InitSpeedBtn(engine::SceneObject* button);
    void InitOfflineBtn(engine::SceneObject* button);

    // Opening closes the action gate; hiding opens it.
    void Show();
    void Hide();
    bool IsShowing() const;

    // Buy-count listeners: texts and prices, then the faces.
    void UpdateIncomeUI();
    void UpdateSpeedUI();
    void UpdateOfflineUI();
    // Coin listener: the faces of all three buttons.
    void OnUserCoinChange(double userCoin);
    void CheckIncomeCoinEnough(double userCoin);
    void CheckSpeedCoinEnough(double userCoin);
    void CheckOfflineCoinEnough(double userCoin);

    // The day's free level, else the level for coins, else (coins short) the level for a video.
    void ClickIncome();
    void ClickSpeed();
    void ClickOffline();
    void ClickClose();

    engine::Handle<engine::SceneObject> popToolsGo;
    std::int32_t incomeCost = 0;
    engine::Handle<engine::SceneObject> incomeCoinCost;
    engine::Handle<engine::SceneObject> incomeAdCost;
    engine::Handle<engine::SceneObject> incomeFree;
    engine::Handle<engine::Text> incomeValueShow;
    engine::Handle<engine::Text> incomeCostShow;
    std::int32_t speedCost = 0;
    engine::Handle<engine::SceneObject> speedCoinCost;
    engine::Handle<engine::SceneObject> speedAdCost;
    engine::Handle<engine::SceneObject> speedFree;
    engine::Handle<engine::Text> speedValueShow;
    engine::Handle<engine::Text> speedCostShow;
    std::int32_t offlineCost = 0;
    engine::Handle<engine::SceneObject> offlineCoinCost;
    engine::Handle<engine::SceneObject> offlineAdCost;
    engine::Handle<engine::Text> offlineValueShow;
    engine::Handle<engine::Text> offlineCostShow;

private:
    struct Faces {
        engine::Handle<engine::SceneObject>& coin;
        engine::Handle<engine::SceneObject>& ad;
        engine::Handle<engine::Text>& value;
        engine::Handle<engine::Text>& cost;
    };
    void WireButton(engine::SceneObject* button, Faces faces, engine::Handle<engine::SceneObject>* free);
    static void SelectFaces(bool free, bool enough, engine::SceneObject* freeGo, engine::SceneObject* coinGo,
                            engine::SceneObject* adGo);
    static void SetPrice(engine::Text* text, std::int32_t price);
    void Forget();
    bool listening_ = false;
};

}  // namespace game
