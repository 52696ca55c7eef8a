#pragma once
// The settings dialog: the sound, vibration and reduced-motion switches. Each switch shows its
// "OnBtn" face while on and its "OffBtn" face while off; pressing the face shown flips the switch,
// which is stored at once.
//
// Expected below the dialog: Vibration/OnBtn, Vibration/OffBtn, Sound/OnBtn, Sound/OffBtn,
// Motion/OnBtn, Motion/OffBtn (optional), CloseBtn, StatsBtn (opens the statistics screen).

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class PopSettingUICtrl {
public:
    static PopSettingUICtrl& Instance();
    PopSettingUICtrl() = default;
    PopSettingUICtrl(const PopSettingUICtrl&) = delete;
    PopSettingUICtrl& operator=(const PopSettingUICtrl&) = delete;

    // Once per game-scene start; the faces are set from the switches and the dialog ends hidden.
    void InitUI(engine::SceneObject* dialog);
    // Opening closes the action gate; closing opens it.
    void Show();
    void Hide();

    void ClickVibrationOn();
    void ClickVibrationOff();
    void ClickSoundOn();
    void ClickSoundOff();
    void ClickMotionOn();
    void ClickMotionOff();
    void ClickClose();
    // The statistics screen, over this dialog.
    void ClickStatistics();
    // isClick plays the click first (so turning sound off still clicks, turning it on is silent).
    void SetVibrationState(bool isOn, bool isClick);
    void SetSoundState(bool isOn, bool isClick);
    void SetReduceMotionState(bool isOn, bool isClick);

    engine::Handle<engine::SceneObject> thisUIGo;
    engine::Handle<engine::SceneObject> vibrationOnGo;
    engine::Handle<engine::SceneObject> vibrationOffGo;
    engine::Handle<engine::SceneObject> soundOnGo;
    engine::Handle<engine::SceneObject> soundOffGo;
    engine::Handle<engine::SceneObject> motionOnGo;
    engine::Handle<engine::SceneObject> motionOffGo;

private:
    void Forget();
    void ShowReduceMotion(bool isOn);
};

}  // namespace game
