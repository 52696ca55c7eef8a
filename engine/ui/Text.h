#pragma once
// A line (or lines) of text drawn inside the object's rectangle.

#include <string>

#include "engine/math/Color.h"
#include "engine/ui/UiComponent.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text final : public ComponentOf<Text, UiComponent> {
public:
    UiKind Kind() const override { return UiKind::Text; }
    std::string text;
    float fontSize = 40;  // canvas units
    Color color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    std::string font;  // asset path; empty means the default font
    // A dark edge around the glyphs, in canvas units (0: none): keeps a print readable on any
    // background behind it.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 0.6f};
    // Texts let presses through unless told otherwise.
    bool raycastTarget = false;
};

}  // namespace engine
