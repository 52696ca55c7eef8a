/*
 * Shows and closes a one-button notice that holds the game's action gate while it is open. InitUI
 * wires the button and hides the notice; after that Show and ClickOK work as a pair around
 * canActionOld.
 */
#include "game/ui/TipNetworkErrorUICtrl.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"

namespace game {

TipNetworkErrorUICtrl& TipNetworkErrorUICtrl::Instance() {
    return engine::Runtime::Current().Get<TipNetworkErrorUICtrl>();
}

void TipNetworkErrorUICtrl::InitUI(engine::SceneObject* dialog) {
    thisUIGo = dialog;
    // The notice's only button is its way out.
    engine::SceneObject* ok = GameUtils::GetChild("OKBtn", dialog);
    OnClick(ok, [this] { ClickOK(); });
    DialogCloser::Instance().Register(dialog, ok);
    Hide();
}

void TipNetworkErrorUICtrl::Show() {
    // Taken before the gate shuts, so ClickOK restores whatever was there, even a gate that was
    // already closed.
    canActionOld = GameZone::CanAction();
    GameZone::SetCanAction(false);
    GameUtils::SetActive(thisUIGo, true);
}

// Leaves the gate alone: an open notice has to end through ClickOK, or actions stay blocked.
void TipNetworkErrorUICtrl::Hide() {
    GameUtils::SetActive(thisUIGo, false);
}

void TipNetworkErrorUICtrl::ClickOK() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameZone::SetCanAction(canActionOld);
    Hide();
}

}  // namespace game
