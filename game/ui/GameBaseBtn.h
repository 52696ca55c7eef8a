#pragma once
// A tool button drawn in two faces, enabled ("Normal") and disabled ("Disable"), each with a brief
// pressed highlight ("click"). It reports every click to its owner, whatever the face: the owner
// decides what a click on the disabled face does. Clicks while the input gate is closed only
// play the click sound.
//
// Expected object: a Button on the object itself; children "Normal" › "click" and
// "Disable" › "click"; optionally a Text named "Title" among its descendants.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "game/ui/UIAdaptAlignment.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameBaseBtn {
public:
    static constexpr int ClickShowFrames = 5;

    GameBaseBtn() = default;
    GameBaseBtn(const GameBaseBtn&) = delete;
    GameBaseBtn& operator=(const GameBaseBtn&) = delete;

    // Wires the wrapper to the object once. The faces stay as the scene left them until Enable is
    // first written.
    void Init(engine::SceneObject* btnObj);

    bool Enable() const { return isEnable == 1; }
    // Changes the faces only when the state changes (or on the first write).
    void SetEnable(bool value);
    bool IsOn() const { return Enable(); }
    // Ignored when the button has no title text.
    void SetTitle(std::string_view title);
    // The object's local position (x, y); zero when there is no object.
    engine::Vector2 LocalPosition() const;

    // Widens (scale above 1) or narrows the button's rectangle; alignment moves it so one edge
    // keeps its place: Left moves it by the growth, Right back by twice the growth.
    void SetWidthScale(float scale, AdaptAlignment alignmentType);

    // Connected to the button's click by Init.
    void Click();
    void HideClickGo();
    void UpdateUsingUI();

    engine::SceneObject* Target() const { return targetGo; }
    engine::SceneObject* NormalGo() const { return normalGo; }
    engine::SceneObject* DisableGo() const { return disableGo; }
    engine::SceneObject* UsingClickGo() const { return usingClickGo; }
    engine::Text* TitleText() const;

    // The owner's click handler.
    std::function<void()> ClickCall;

private:
    engine::Handle<engine::SceneObject> targetGo;
    engine::Handle<engine::SceneObject> targetTrans;
    engine::Handle<engine::SceneObject> normalGo;
    engine::Handle<engine::SceneObject> normalClickGo;
    engine::Handle<engine::SceneObject> disableGo;
    engine::Handle<engine::SceneObject> disableClickGo;
    engine::Handle<engine::Text> btnTitle;
    std::int32_t isEnable = -1;
    engine::Handle<engine::SceneObject> usingClickGo;
};

}  // namespace game
