/*
 * Drives the settings dialog: its switches, the way to the statistics screen, and copying or
 * pasting a whole save. A switch press goes through a Set...State method, which passes the new
 * state on and then shows the matching face. A paste runs in two steps: ClickPasteSave checks the
 * clipboard text and keeps it in pastedText_ while the question shows, and ClickPasteReplace hands
 * that text to the ReplaceRecord hook. Refusals and the copy message go through ShowNotice, and
 * EscapeButton picks the button for the close key from whichever panel is on top.
 */
#include "game/ui/PopSettingUICtrl.h"

#include <string>

#include "engine/core/Platform.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/SaveRecord.h"
#include "game/core/UserInfo.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/PopStatisticsUICtrl.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"
#include "game/ui/UiHooks.h"

namespace game {

PopSettingUICtrl& PopSettingUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopSettingUICtrl>();
}

void PopSettingUICtrl::Forget() {
    thisUIGo = vibrationOnGo = vibrationOffGo = soundOnGo = soundOffGo = motionOnGo = motionOffGo = nullptr;
    noticeGo = closeGo = confirmGo = nullptr;
    pastedText_.clear();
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
    // FindChild is used for the parts a dialog may lack; the handlers are wired only when the part
    // is found.
    if (engine::SceneObject* motion = dialog ? dialog->FindChild("Motion") : nullptr) {
        motionOnGo = GameUtils::GetChild("OnBtn", motion);
        motionOffGo = GameUtils::GetChild("OffBtn", motion);
        OnClick(motionOnGo, [this] { ClickMotionOn(); });
        OnClick(motionOffGo, [this] { ClickMotionOff(); });
    }
    if (engine::SceneObject* copy = dialog ? dialog->FindChild("CopyBtn") : nullptr)
        OnClick(copy, [this] { ClickCopySave(); });
    if (engine::SceneObject* paste = dialog ? dialog->FindChild("PasteBtn") : nullptr)
        OnClick(paste, [this] { ClickPasteSave(); });
    noticeGo = dialog ? dialog->FindChild("Notice") : nullptr;
    if (noticeGo) {
        OnClick(GameUtils::GetChild("OKBtn", noticeGo), [this] { ClickNoticeOK(); });
        // The notice and the question start hidden, whatever state the scene left them in;
        // otherwise EscapeButton would pick their buttons as soon as the dialog opened.
        GameUtils::SetActive(noticeGo, false);
    }
    confirmGo = dialog ? dialog->FindChild("Confirm") : nullptr;
    if (confirmGo) {
        OnClick(GameUtils::GetChild("CancelBtn", confirmGo), [this] { ClickPasteCancel(); });
        OnClick(GameUtils::GetChild("ReplaceBtn", confirmGo), [this] { ClickPasteReplace(); });
        GameUtils::SetActive(confirmGo, false);
    }
    closeGo = GameUtils::GetChild("CloseBtn", dialog);
    OnClick(closeGo, [this] { ClickClose(); });
    OnClick(GameUtils::GetChild("StatsBtn", dialog), [this] { ClickStatistics(); });
    // Registers a function instead of a fixed button, because the button to press depends on which
    // panel is showing at that moment.
    DialogCloser::Instance().Register(dialog, [this] { return EscapeButton(); });
    // Passing false for isClick sets the faces without a click sound. The two calls still send the
    // current values through SoundManager, whereas reduced motion only has its faces set and is
    // not written again.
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

// Exports straight from the runtime's store, so the text holds what the store has at the moment of
// the press.
void PopSettingUICtrl::ClickCopySave() {
    SoundManager::GetInstance().PlayUIBtnClick();
    engine::Runtime& runtime = engine::Runtime::Current();
    const std::string text = SaveRecord::Export(runtime.Store());
    runtime.GetPlatform().SetClipboardText(text);
    ShowNotice("SAVE COPIED",
               "Your whole game is on the clipboard as text. Keep it somewhere safe, or paste it into "
               "the game on another device.");
}

// Refuses in order: blank text, text that SaveRecord cannot read, then a missing hook or question
// panel. Nothing is kept until all three pass, so a refused paste leaves pastedText_ as it was.
void PopSettingUICtrl::ClickPasteSave() {
    SoundManager::GetInstance().PlayUIBtnClick();
    const std::string text = engine::Runtime::Current().GetPlatform().ClipboardText();
    nlohmann::json record;
    std::string why;
    // Text of only spaces, tabs or line breaks counts as empty, so it gets this message and not a
    // reading error.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        ShowNotice("NOTHING TO PASTE", "The clipboard holds no text. Copy a saved game first.");
        return;
    }
    if (!SaveRecord::Read(text, record, why)) {
        ShowNotice("PASTE REFUSED", "This is not a save the game can use: " + why + ". Nothing was changed.");
        return;
    }
    if (!UiHooks::Get().ReplaceRecord || !confirmGo) {
        ShowNotice("PASTE REFUSED", "A save cannot be pasted here. Nothing was changed.");
        return;
    }
    // The whole game goes: the player says so first, seeing what comes in its place.
    pastedText_ = text;
    // The parsed record serves only to fill the rows; the hook later gets the original text.
    AskToReplace(record);
}

namespace {

// A number of the pasted record, or the game's default for a key it does not hold.
double RecordNumber(const nlohmann::json& record, std::string_view key, double absent) {
    // A key that holds something other than a number also gives the default, so a string "12" is
    // not read as 12.
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : absent;
}

// Fills one line of the comparison; a text that is not found is skipped and the other is still
// written.
void SetRow(engine::SceneObject* rows, const char* row, const std::string& now, const std::string& pasted) {
    engine::SceneObject* r = GameUtils::GetChild(row, rows);
    if (engine::Text* t = TextAt("Now", r)) t->text = now;
    if (engine::Text* t = TextAt("Pasted", r)) t->text = pasted;
}

}  // namespace

void PopSettingUICtrl::AskToReplace(const nlohmann::json& pasted) {
    UserInfo& user = UserInfo::GetInstance();
    // Made an int so that it prints like this game's own value: std::to_string would write the
    // double 512 as "512.000000".
    const int pastedHighest =
        static_cast<int>(RecordNumber(pasted, KeysHelper::KEY_MergeMaxValue, UserInfo::UserMergeMax_Defult));
    engine::SceneObject* rows = GameUtils::GetChild("Panel/Rows", confirmGo);
    SetRow(rows, "Coins", PopStatisticsUICtrl::AmountText(user.Coin()),
           PopStatisticsUICtrl::AmountText(
               RecordNumber(pasted, KeysHelper::KEY_PlayerCoins, UserInfo::Coin_Defult)));
    SetRow(rows, "Highest", std::to_string(user.UserMergeMax()), std::to_string(pastedHighest));
    SetRow(rows, "Total", PopStatisticsUICtrl::AmountText(user.TotalCoin()),
           PopStatisticsUICtrl::AmountText(
               RecordNumber(pasted, KeysHelper::KEY_TotalCoins, UserInfo::TotalCoin_Defult)));
    // Shown only after the rows are filled, so the question does not appear with the numbers of an
    // earlier paste.
    GameUtils::SetActive(confirmGo, true);
}

void PopSettingUICtrl::ClickPasteCancel() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Drops the kept text, so a replacement cannot run on a save the player has declined.
    pastedText_.clear();
    GameUtils::SetActive(confirmGo, false);
}

void PopSettingUICtrl::ClickPasteReplace() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Closed before the hook runs, so a refusal notice stands alone; with the question still
    // active, EscapeButton would choose its cancel button over the notice's OK.
    GameUtils::SetActive(confirmGo, false);
    const std::string text = std::move(pastedText_);
    // A moved-from string has no guaranteed content, so it is cleared explicitly. The text is thus
    // used for one attempt, and after a failure the player has to paste again.
    pastedText_.clear();
    UiHooks& hooks = UiHooks::Get();
    std::string why;
    if (text.empty() || !hooks.ReplaceRecord) {
        ShowNotice("PASTE REFUSED", "A save cannot be pasted here. Nothing was changed.");
        return;
    }
    // On failure the hook gives its reason in why, which goes into the notice, and the action gate
    // is left as it was.
    if (!hooks.ReplaceRecord(text, why)) {
        ShowNotice("PASTE REFUSED", "The save could not be put in place: " + why + ". Nothing was changed.");
        return;
    }
    // The game starts over on the pasted save after this frame; until then nothing else is pressed.
    GameZone::SetCanAction(false);
}

void PopSettingUICtrl::ShowNotice(std::string_view title, std::string_view body) {
    // The notice is optional; without it the message is dropped and the caller carries on.
    if (!noticeGo) return;
    if (engine::Text* t = TextAt("Panel/Title", noticeGo)) t->text = std::string(title);
    if (engine::Text* b = TextAt("Panel/Body", noticeGo)) b->text = std::string(body);
    GameUtils::SetActive(noticeGo, true);
}

void PopSettingUICtrl::ClickNoticeOK() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameUtils::SetActive(noticeGo, false);
}

// Tries the question first, then the notice, then the close button. Returns null when the chosen
// object is missing or has no Button component.
engine::Button* PopSettingUICtrl::EscapeButton() const {
    // The notice over the dialog closes first, by its OK; it has no way out without one.
    engine::SceneObject* pressed = closeGo;
    if (confirmGo && confirmGo->ActiveInHierarchy())
        pressed = confirmGo->FindChild("CancelBtn");
    else if (noticeGo && noticeGo->ActiveInHierarchy())
        pressed = noticeGo->FindChild("OKBtn");
    return pressed ? pressed->GetComponent<engine::Button>() : nullptr;
}

void PopSettingUICtrl::ClickClose() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // The gate is opened here and not in Hide, so InitUI can hide the dialog without touching the
    // gate. Code that calls Hide directly leaves the gate closed.
    GameZone::SetCanAction(true);
    Hide();
}

// Exactly one of the two faces is set active, so the next press always finds the handler for the
// opposite state.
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

// Stores the setting and leaves the faces to ShowReduceMotion, which InitUI also uses to show the
// setting without storing it.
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
