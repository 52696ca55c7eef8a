#pragma once
// The rating prompt: five stars to choose from and an OK button that can be pressed only once a
// star is chosen. Five stars open the game's store page; any other rating just closes the prompt.
// Nothing in the game opens it by itself: Show() is there for whoever wants to ask.
//
// Expected below the prompt: Stars/Defult_0 … Stars/Defult_4 (star buttons), Stars/Light_0 …
// Stars/Light_4 (lit stars), OKBtn, DisableOKBtn.

#include <cstdint>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class TipHavingFunUICtrl {
public:
    static constexpr std::int32_t MAX = 5;

    static TipHavingFunUICtrl& Instance();
    TipHavingFunUICtrl() = default;
    TipHavingFunUICtrl(const TipHavingFunUICtrl&) = delete;
    TipHavingFunUICtrl& operator=(const TipHavingFunUICtrl&) = delete;

    void InitUI(engine::SceneObject* dialog);
    // Saves the action gate and closes it; no star is chosen yet.
    void Show();
    void Hide();
    // starIdx 0 … 4: stars 0 … starIdx light up.
    void ClickStars(int starIdx);
    void ClickOK();
    // Puts the action gate back as it was when the prompt opened.
    void Close();

    engine::Handle<engine::SceneObject> thisUIGo;
    engine::Handle<engine::SceneObject> okBtnGo;
    engine::Handle<engine::SceneObject> disableOKBtnGo;
    std::vector<engine::Handle<engine::SceneObject>> lightStars;
    bool canActionOld = false;
    std::int32_t userStars = -1;

private:
    void Forget();
};

}  // namespace game
