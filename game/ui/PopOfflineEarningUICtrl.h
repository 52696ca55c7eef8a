#pragma once
// Grants the coins earned while the game was closed, at the per-hour offline rate bought in the
// upgrades panel. It is offered once per run, the first moment a rewarded video is available: a
// video doubles the amount, or after a short wait the player takes the plain amount. The action
// gate is closed while it is open and put back as it was when it closes.
//
// Expected below the dialog:
//   OKBtn                   the video button, with video marks AdIcon and LoadingIcon
//   CancelBtn               the plain-amount button, with its text Title
//   OfflineIcon/MoneyShow   the amount's text

#include <cstdint>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class PopOfflineEarningUICtrl {
public:
    static constexpr float CancelBtnDelay = 2.0f;

    static PopOfflineEarningUICtrl& Instance();
    PopOfflineEarningUICtrl() = default;
    PopOfflineEarningUICtrl(const PopOfflineEarningUICtrl&) = delete;
    PopOfflineEarningUICtrl& operator=(const PopOfflineEarningUICtrl&) = delete;

    // Once, by the screen manager. Ends by listening to video readiness, which answers at once: with
    // a video already ready the dialog opens from inside this call.
    void InitUI(engine::SceneObject* dialog);
    void OnVideoAdAvailability(bool isCanPlay);
    void Show();
    void Hide();
    void ShowCancelBtn();
    void ClickOK();
    void ClickCancel();
    void UserGetMoney(std::int32_t getCount);

    // The amount for that many offline seconds at that rate per hour, without overflow.
    static std::int32_t OfflineAmount(std::int32_t seconds, std::int32_t perHour);

    engine::Handle<engine::SceneObject> popThisGo;
    engine::Handle<engine::SceneObject> cancelBtnGo;
    engine::Handle<engine::Text> moneyShow;
    engine::Handle<engine::Text> cancelTitleShow;
    std::int32_t moneyBaseGet = 0;
    bool canActionOld = false;
    bool canGetReward = true;

private:
    void Forget();
};

}  // namespace game
