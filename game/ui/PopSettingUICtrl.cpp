#include "game/ui/PopSettingUICtrl.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"

namespace game {

PopSettingUICtrl& PopSettingUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopSettingUICtrl>();
}

void PopSettingUICtrl::Forget() {
    thisUIGo = vibrationOnGo = vibrationOffGo = soundOnGo = soundOffGo = nullptr;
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
    OnClick(GameUtils::GetChild("CloseBtn", dialog), [this] { ClickClose(); });
    SetVibrationState(GameZone::VibrateEnable(), false);
    SetSoundState(GameZone::SoundEnable(), false);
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

}  // namespace game
