#pragma once
// A notice that the network could not be reached, with a single OK button. It saves the action
// gate on opening and puts it back on OK. Nothing in the game opens it by itself.
//
// Expected below the notice: OKBtn.

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class TipNetworkErrorUICtrl {
public:
    static TipNetworkErrorUICtrl& Instance();
    TipNetworkErrorUICtrl() = default;
    TipNetworkErrorUICtrl(const TipNetworkErrorUICtrl&) = delete;
    TipNetworkErrorUICtrl& operator=(const TipNetworkErrorUICtrl&) = delete;

    void InitUI(engine::SceneObject* dialog);
    void Show();
    void Hide();
    void ClickOK();

    engine::Handle<engine::SceneObject> thisUIGo;
    bool canActionOld = false;
};

}  // namespace game
