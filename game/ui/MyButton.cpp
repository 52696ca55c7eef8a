#include "game/ui/MyButton.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/SoundManager.h"

namespace game {

void MyButton::OnPointerDown() {
    engine::Button::OnPointerDown();
    SoundManager::GetInstance().PlayUIBtnClick();
    DoBtnScale();
}

void MyButton::InitSelf() {
    if (!selfTrans) selfTrans = Owner();
}

void MyButton::DoBtnScale() {
    InitSelf();
    engine::TweenSystem& tweens = GetRuntime().Tweens();
    // A second press restarts the shrink from wherever the first one had got to.
    tweens.KillAll(selfTrans);
    tweens.Scale(selfTrans, PressScale, engine::TweenDesc{.duration = PressTime}, [this] { ScaleReset(); });
}

void MyButton::ScaleReset() {
    InitSelf();
    GetRuntime().Tweens().Scale(selfTrans, 1.0f, engine::TweenDesc{.duration = PressTime});
}

}  // namespace game
