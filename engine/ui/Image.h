#pragma once
// A coloured (optionally sprite-textured) rectangle filling the object's rectangle. A fill amount
// below 1 draws part of it: a horizontal fill from the left edge, a radial fill clockwise from
// the top. A raycast-target image takes presses: over it the world sees nothing, even when no
// button handles them (a dialog's dim backdrop blocks the board this way).
// A material, when set, draws the image with the material's shader and its named inputs (a
// renderer that does not know the shader draws the plain image); null is the standard look.

#include <string>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/UiComponent.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial };

class Image : public ComponentOf<Image, UiComponent> {
public:
    UiKind Kind() const override { return UiKind::Image; }
    Color color{};
    std::string sprite;    // asset path; empty means a plain colour
    float fillAmount = 1;  // 0..1
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;
    float cornerRadius = 0;  // canvas units, for rounded rectangles
    MaterialRef material;    // null: the standard look

    void SetFillAmount(float amount) { fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
};

}  // namespace engine
