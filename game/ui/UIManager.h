#pragma once
// The screen manager of the game scene: owns the game canvas (overlays over the board) and the UI
// canvas (HUD and dialogs) and builds every screen once, in a fixed order, when the game-scene
// driver calls Init().

#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/ui/UIAdaptAlignment.h"

namespace engine {
class SceneObject;
}

namespace game {

class UIManager : public engine::ComponentOf<UIManager> {
public:
    using AdaptAlignment = game::AdaptAlignment;

    // The manager of the running game scene, or null.
    static UIManager* Instance();

    // The two canvases, found by these paths when the scene does not set them.
    std::string gameCanvasPath = "/GameCanvas";
    std::string uiCanvasPath = "/UICanvas";
    engine::Handle<engine::SceneObject> GameCanvasRect;
    engine::Handle<engine::SceneObject> UICanvasRect;
    // The UI canvas in canvas units, taken once at Init.
    engine::Vector2 ScreenSize{};

    // Once per start of the game scene: the video marks first, then InitGameUI and InitUI.
    void Init();
    // The overlay on the board.
    void InitGameUI();
    // The HUD, the tutorial's layer, the dialogs and the notices, strictly in that order.
    void InitUI();

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game
