/*
 * Runs the rating prompt from wiring to closing. InitUI has to come first: it finds the widgets,
 * hooks up the clicks and leaves the prompt hidden. Show shuts the action gate and clears the
 * choice, ClickStars records a rating and swaps the disabled OK for the live one, and ClickOK may
 * open the store page before Close restores the gate.
 */
#include "game/ui/TipHavingFunUICtrl.h"

#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"

namespace game {

TipHavingFunUICtrl& TipHavingFunUICtrl::Instance() {
    return engine::Runtime::Current().Get<TipHavingFunUICtrl>();
}

// InitUI starts from here because it appends to lightStars: a second InitUI would otherwise leave
// ten entries, the old five in front.
void TipHavingFunUICtrl::Forget() {
    thisUIGo = okBtnGo = disableOKBtnGo = nullptr;
    lightStars.clear();
}

void TipHavingFunUICtrl::InitUI(engine::SceneObject* dialog) {
    Forget();
    thisUIGo = dialog;
    engine::SceneObject* stars = GameUtils::GetChild("Stars", dialog);
    for (int i = 0; i < MAX; ++i) {
        std::string index = std::to_string(i);
        OnClick(GameUtils::GetChild("Defult_" + index, stars), [this, i] { ClickStars(i); });
        lightStars.push_back(GameUtils::GetChild("Light_" + index, stars));
    }
    okBtnGo = GameUtils::GetChild("OKBtn", dialog);
    OnClick(okBtnGo, [this] { ClickOK(); });
    disableOKBtnGo = GameUtils::GetChild("DisableOKBtn", dialog);
    // The prompt has no close: it ends with a rating, so the key leaves it open.
    DialogCloser::Instance().Register(dialog, DialogCloser::CloseButton());
    Hide();
}

void TipHavingFunUICtrl::Show() {
    // Read before the gate is shut; the other way round Close would put back a closed gate and the
    // game would stay blocked.
    canActionOld = GameZone::CanAction();
    GameZone::SetCanAction(false);
    userStars = -1;
    GameUtils::SetActive(okBtnGo, false);
    GameUtils::SetActive(disableOKBtnGo, true);
    // The lit stars keep what they showed last time.
    GameUtils::SetActive(thisUIGo, true);
}

void TipHavingFunUICtrl::Hide() {
    GameUtils::SetActive(thisUIGo, false);
}

void TipHavingFunUICtrl::ClickStars(int starIdx) {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Star index 2 gives a rating of 3 and lights stars 0, 1 and 2; a later click on a lower star
    // darkens those above it.
    userStars = starIdx + 1;
    for (int k = 0; k < static_cast<int>(lightStars.size()); ++k)
        GameUtils::SetActive(lightStars[static_cast<std::size_t>(k)], k <= starIdx);
    GameUtils::SetActive(okBtnGo, true);
    GameUtils::SetActive(disableOKBtnGo, false);
}

void TipHavingFunUICtrl::ClickOK() {
    SoundManager::GetInstance().PlayUIBtnClick();
    // Only a rating of 5 goes to the store, and an empty address skips the call; the prompt closes
    // either way.
    if (userStars >= MAX && !GameZone::State().APP_STORE.empty())
        engine::Runtime::Current().GetPlatform().OpenUrl(GameZone::State().APP_STORE);
    Close();
}

void TipHavingFunUICtrl::Close() {
    GameZone::SetCanAction(canActionOld);
    Hide();
}

}  // namespace game
