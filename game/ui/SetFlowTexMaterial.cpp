/*
 * Attaches a flowing-light material to the image on its own object and keeps the shader's inputs
 * as plain fields. OnCreate makes the material and Start writes the fields to it through
 * ApplyParams; a field changed later reaches the material only with another ApplyParams call.
 */
#include "game/ui/SetFlowTexMaterial.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"

namespace game {

FlowTexRates FlowTexRates::Of(const engine::Rect& pictureRect, engine::Vector2 textureSize) {
    FlowTexRates r;
    if (textureSize.x <= 0 || textureSize.y <= 0) return r;
    r.widthRate = pictureRect.width / textureSize.x;
    r.heightRate = pictureRect.height / textureSize.y;
    r.xOffsetRate = pictureRect.x / textureSize.x;
    r.yOffsetRate = pictureRect.y / textureSize.y;
    return r;
}

// maskableGraphic and material_ are not copied: with them the copy would write into the original's
// material. A new setting has to be added to this list by hand.
SetFlowTexMaterial::SetFlowTexMaterial(const SetFlowTexMaterial& other)
    : engine::ComponentOf<SetFlowTexMaterial>(other),
      widthRate(other.widthRate),
      heightRate(other.heightRate),
      xOffsetRate(other.xOffsetRate),
      yOffsetRate(other.yOffsetRate),
      Flowlight(other.Flowlight),
      flowTex(other.flowTex),
      tintCol(other.tintCol),
      speed(other.speed),
      tiling(other.tiling),
      amScale(other.amScale),
      width(other.width) {}

void SetFlowTexMaterial::SetPictureRect(const engine::Rect& pictureRect, engine::Vector2 textureSize) {
    FlowTexRates r = FlowTexRates::Of(pictureRect, textureSize);
    widthRate = r.widthRate;
    heightRate = r.heightRate;
    xOffsetRate = r.xOffsetRate;
    yOffsetRate = r.yOffsetRate;
}

void SetFlowTexMaterial::OnCreate() {
    maskableGraphic = Owner()->GetComponent<engine::Image>();
    if (!maskableGraphic) return;
    // Its own material, so that images sharing a look do not share one band's inputs.
    material_ = engine::MakeMaterial("flowlight:" + Owner()->Name());
    material_->shader = Flowlight;
    material_->alphaBlend = true;
    maskableGraphic->material = material_;
    // The rates keep what they hold: the defaults are a picture that fills its texture, as the
    // engine's sprites do.
}

void SetFlowTexMaterial::Start() {
    ApplyParams();
}

void SetFlowTexMaterial::ApplyParams() {
    // Null when OnCreate found no image, so there is nothing to write to.
    if (!material_) return;
    material_->shader = Flowlight;
    engine::ShaderParams& p = material_->params;
    // Removing the input keeps a texture set by an earlier call from staying on the material.
    if (flowTex.empty())
        p.Remove("_FlowTex");
    else
        p.SetTexture("_FlowTex", flowTex);
    p.SetColor("_FlowlightColor", tintCol);
    p.SetFloat("_MoveSpeed", speed);
    p.SetVector("_Tiling", {tiling.x, tiling.y, 0, 0});
    p.SetFloat("_AmScale", amScale);
    p.SetFloat("_WidthRate", widthRate);
    p.SetFloat("_HeightRate", heightRate);
    p.SetFloat("_XOffset", xOffsetRate);
    p.SetFloat("_YOffset", yOffsetRate);
    p.SetFloat("_ClipSoftX", ClipSoft);
    p.SetFloat("_ClipSoftY", ClipSoft);
    p.SetFloat("_Width", width);
}

}  // namespace game
