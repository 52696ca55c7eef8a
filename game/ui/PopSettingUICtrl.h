#pragma once
// The settings dialog: the sound, vibration and reduced-motion switches. Each switch shows its
// "OnBtn" face while on and its "OffBtn" face while off; pressing the face shown flips the switch,
// which is stored at once.
//
// "COPY SAVE" puts the player's whole record, as its export text, on the system clipboard; "PASTE
// SAVE" reads the clipboard and checks the text exactly as an import does: a text that does not
// check out is refused with its reason in the dialog's notice and changes nothing. For a sound one
// the dialog asks first, showing the coins, highest block and total earned of this game beside the
// pasted save's; only "REPLACE" hands it to the session, which backs up the store, replaces the
// record and starts the game over on it. "CANCEL" leaves everything as it was.
//
// Expected below the dialog: Vibration/OnBtn, Vibration/OffBtn, Sound/OnBtn, Sound/OffBtn,
// Motion/OnBtn, Motion/OffBtn (optional), CopyBtn, PasteBtn and Notice with Panel/Title,
// Panel/Body, OKBtn (optional), Confirm with Panel/Rows/{Coins,Highest,Total}/{Now,Pasted},
// CancelBtn, ReplaceBtn (the paste question; without it a paste is refused), CloseBtn, StatsBtn
// (opens the statistics screen).

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/scene/Handle.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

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
    void ClickCopySave();
    void ClickPasteSave();
    // The notice over the dialog, and its OK.
    void ShowNotice(std::string_view title, std::string_view body);
    void ClickNoticeOK();
    // The paste question's two answers.
    void ClickPasteReplace();
    void ClickPasteCancel();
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
    engine::Handle<engine::SceneObject> noticeGo;
    engine::Handle<engine::SceneObject> closeGo;
    engine::Handle<engine::SceneObject> confirmGo;

private:
    void Forget();
    // What the close key presses: the paste question's CANCEL or the notice's OK while one shows,
    // else the close button.
    engine::Button* EscapeButton() const;
    // Fills the paste question with the two games and shows it.
    void AskToReplace(const nlohmann::json& pasted);

    std::string pastedText_;  // the save the paste question is about
    void ShowReduceMotion(bool isOn);
};

}  // namespace game
