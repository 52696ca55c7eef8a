#pragma once
// A button that clicks audibly on press and gives a short shrink-and-return feedback. Press,
// release and click events are the standard button's.

#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"

namespace engine {
class SceneObject;
}

namespace game {

class MyButton : public engine::ComponentOf<MyButton, engine::Button> {
public:
    static constexpr float PressScale = 0.95f;
    static constexpr float PressTime = 0.1f;

    MyButton() = default;
    MyButton(const MyButton& other) : engine::ComponentOf<MyButton, engine::Button>(other) {}

    void OnPointerDown() override;
    void DoBtnScale();
    void InitSelf();
    void ScaleReset();

private:
    engine::Handle<engine::SceneObject> selfTrans;
};

}  // namespace game
