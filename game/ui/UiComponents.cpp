/*
 * Ties component names used in scene files to their types and to the code that fills their fields.
 * RegisterUiComponents gives the registry one entry per type; a reader gets the component and a
 * PropertyReader and copies the properties across. AnimationCall is registered without a reader.
 */
#include "game/ui/UiComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/foundation/AnimationCall.h"
#include "game/ui/MyButton.h"
#include "game/ui/SetFlowTexMaterial.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// The key "shader" fills Flowlight; the other plain keys carry the names of their fields.
void ReadSetFlowTexMaterial(SetFlowTexMaterial& c, engine::PropertyReader& r) {
    r.Read("shader", c.Flowlight);
    r.Read("flowTex", c.flowTex);
    r.Read("tintCol", c.tintCol);
    r.Read("speed", c.speed);
    r.Read("tiling", c.tiling);
    r.Read("amScale", c.amScale);
    r.Read("width", c.width);
    // A picture cut from a larger texture: [x, y, width, height] inside a texture of textureSize.
    if (r.Has("pictureRect")) {
        engine::Vector4 rect{};
        // With a texture of 1 by 1, the starting value, pictureRect counts in fractions of the
        // texture: a width of 0.5 is half of it.
        engine::Vector2 textureSize{1, 1};
        r.Read("pictureRect", rect);
        r.Read("textureSize", textureSize);
        // A bad size ends the reading before SetPictureRect is called; the fields read above stay
        // set.
        if (textureSize.x <= 0 || textureSize.y <= 0) return r.FailField("textureSize", "must be above 0");
        c.SetPictureRect({rect.x, rect.y, rect.z, rect.w}, textureSize);
    }
}

}  // namespace

void RegisterUiComponents(engine::ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager", [](UIManager& c, engine::PropertyReader& r) {
        r.Read("gameCanvas", c.gameCanvasPath);
        r.Read("uiCanvas", c.uiCanvasPath);
    });
    registry.Register<MyButton>(
        "MyButton", [](MyButton& c, engine::PropertyReader& r) { r.Read("interactable", c.interactable); });
    registry.Register<AnimationCall>("AnimationCall");
    registry.Register<SetFlowTexMaterial>("SetFlowTexMaterial", ReadSetFlowTexMaterial);
}

}  // namespace game
