#include "game/ui/PopSettingUICtrl.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/PopStatisticsUICtrl.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"

namespace game {

PopSettingUICtrl& PopSettingUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopSettingUICtrl>();
}

void PopSettingUICtrl::Forget() {
    thisUIGo = vibrationOnGo = vibrationOffGo = soundOnGo = soundOffGo = motionOnGo = motionOffGo = nullptr;
}

void PopSettingUICtrl::InitUI(engine::SceneObject* dialog) {
    thisUIGo = dialog;
    engine::SceneObject* vibration = GameUtils::GetChild("Vibration", dialog);
    engine::SceneObject* sound = GameUtils::GetChild("Sound", dialog);
    vibrationOnGo = GameUtils::GetChild("OnBtn", vibration);
    vibrationOffGo = GameUtils::GetChild("OffBtn", vibration);
    soundOnGo = GameUtils::GetChild("OnBtn", sound);
    soundOffGo = GameUtils::GetChild("OffBtn", sound);
    OnClick(vibrationOnGo, [this] { ClickVibrationOn(); });
    OnClick(vibrationOffGo, [this] { ClickVibrationOff(); });
    OnClick(soundOnGo, [this] { ClickSoundOn(); });
    OnClick(soundOffGo, [this] { ClickSoundOff(); });
    if (engine::SceneObject* motion = dialog ? dialog->FindChild("Motion") : nullptr) {
        motionOnGo = GameUtils::GetChild("OnBtn", motion);
        motionOffGo = GameUtils::GetChild("OffBtn", motion);
        OnClick(motionOnGo, [this] { ClickMotionOn(); });
        OnClick(motionOffGo, [this] { ClickMotionOff(); });
    }
    OnClick(GameUtils::GetChild("CloseBtn", dialog), [this] { ClickClose(); });
    OnClick(GameUtils::GetChild("StatsBtn", dialog), [this] { ClickStatistics(); });
    SetVibrationState(GameZone::VibrateEnable(), false);
    SetSoundState(GameZone::SoundEnable(), false);
    ShowReduceMotion(GameZone::ReduceMotion());
    Hide();
}

void PopSettingUICtrl::Show() {
    GameZone::SetCanAction(false);
    GameUtils::SetActive(thisUIGo, true);
}

void PopSettingUICtrl::Hide() {
    GameUtils::SetActive(thisUIGo, false);
}

// The face pressed is the state shown, so each press turns it the other way.
void PopSettingUICtrl::ClickVibrationOn() {
    SetVibrationState(false, true);
}
void PopSettingUICtrl::ClickVibrationOff() {
    SetVibrationState(true, true);
}
void PopSettingUICtrl::ClickSoundOn() {
    SetSoundState(false, true);
}
void PopSettingUICtrl::ClickSoundOff() {
    SetSoundState(true, true);
}

void PopSettingUICtrl::ClickMotionOn() {
    SetReduceMotionState(false, true);
}
void PopSettingUICtrl::ClickMotionOff() {
    SetReduceMotionState(true, true);
}

void PopSettingUICtrl::ClickStatistics() {
    SoundManager::GetInstance().PlayUIBtnClick();
    PopStatisticsUICtrl::Instance().Show();
}

void PopSettingUICtrl::ClickClose() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameZone::SetCanAction(true);
    Hide();
}

void PopSettingUICtrl::SetVibrationState(bool isOn, bool isClick) {
    if (isClick) SoundManager::GetInstance().PlayUIBtnClick();
    SoundManager::GetInstance().SetVibration(isOn);
    GameUtils::SetActive(vibrationOnGo, isOn);
    GameUtils::SetActive(vibrationOffGo, !isOn);
}

void PopSettingUICtrl::SetSoundState(bool isOn, bool isClick) {
    if (isClick) SoundManager::GetInstance().PlayUIBtnClick();
    SoundManager::GetInstance().SetSound(isOn, true);
    GameUtils::SetActive(soundOnGo, isOn);
    GameUtils::SetActive(soundOffGo, !isOn);
}

void PopSettingUICtrl::SetReduceMotionState(bool isOn, bool isClick) {
    if (isClick) SoundManager::GetInstance().PlayUIBtnClick();
    GameZone::SetReduceMotion(isOn);
    ShowReduceMotion(isOn);
}

void PopSettingUICtrl::ShowReduceMotion(bool isOn) {
    GameUtils::SetActive(motionOnGo, isOn);
    GameUtils::SetActive(motionOffGo, !isOn);
}

}  // namespace game
