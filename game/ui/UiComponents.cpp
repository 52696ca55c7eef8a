#include "game/ui/UiComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/ui/AnimationCall.h"
#include "game/ui/MyButton.h"
#include "game/ui/UIManager.h"

namespace game {

void RegisterUiComponents(engine::ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager", [](UIManager& c, engine::PropertyReader& r) {
        r.Read("gameCanvas", c.gameCanvasPath);
        r.Read("uiCanvas", c.uiCanvasPath);
    });
    registry.Register<MyButton>(
        "MyButton", [](MyButton& c, engine::PropertyReader& r) { r.Read("interactable", c.interactable); });
    registry.Register<AnimationCall>("AnimationCall");
}

}  // namespace game
