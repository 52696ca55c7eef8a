#pragma once
// Gives a UI image a moving band of light: the image gets a material of its own made from the
// flowing-light shader, and the shader gets its inputs, including where the image's picture lies
// inside its texture, so the band crosses the picture and not the whole texture.
//
// The shader inputs it sets (the game's "flowlight" shader, FlowLightShader.cpp, reads them by these names):
//   _FlowTex (texture path), _FlowlightColor (colour), _MoveSpeed, _Tiling (x, y, 0, 0), _AmScale,
//   _WidthRate, _HeightRate, _XOffset, _YOffset (the picture's rectangle as shares of its texture),
//   _ClipSoftX, _ClipSoftY (both 10), _Width.

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiGeometry.h"

namespace engine {
class Image;
}

namespace game {

// A picture's rectangle inside its texture as shares of the texture: width, height, left, bottom.
struct FlowTexRates {
    float widthRate = 1;
    float heightRate = 1;
    float xOffsetRate = 0;
    float yOffsetRate = 0;

    // A texture without a size gives the rates of a picture that fills it.
    static FlowTexRates Of(const engine::Rect& pictureRect, engine::Vector2 textureSize);
};

class SetFlowTexMaterial : public engine::ComponentOf<SetFlowTexMaterial> {
public:
    static constexpr const char* ShaderFlowlight = "flowlight";
    static constexpr float ClipSoft = 10;

    SetFlowTexMaterial() = default;
    // A copy makes its own material when it is created on its object.
    SetFlowTexMaterial(const SetFlowTexMaterial& other);

    // The picture's rectangle inside its texture. The engine's sprites fill their texture, so an
    // image's picture is its whole texture; set this for a picture cut from a larger texture.
    void SetPictureRect(const engine::Rect& pictureRect, engine::Vector2 textureSize);

    float widthRate = 1;
    float heightRate = 1;
    float xOffsetRate = 0;
    float yOffsetRate = 0;
    engine::Handle<engine::Image> maskableGraphic;

    std::string Flowlight = ShaderFlowlight;  // the shader's name
    std::string flowTex;                      // texture of the light band; empty: a soft band
    engine::Color tintCol = engine::Color::White();
    float speed = 2;
    engine::Vector2 tiling{1, 1};
    float amScale = 0.05f;
    float width = 1;

    // The image's own material, made at creation (null without an image on the object).
    const engine::MaterialRef& OwnMaterial() const { return material_; }

    void OnCreate() override;
    void Start() override;
    // Writes every shader input onto the material, in a fixed order.
    void ApplyParams();

private:
    engine::MaterialRef material_;
};

}  // namespace game
