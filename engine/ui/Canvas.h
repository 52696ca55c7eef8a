#pragma once
// The root of a UI tree drawn over the whole screen. Everything below it is laid out in canvas
// units: the canvas is kDesignHeight units high whatever the screen, and as wide as the screen's
// aspect gives, so the layout adapts by screen height. With a designWidth as well, the canvas is
// never narrower than that: on a screen slimmer than the design it keeps the design width and
// grows taller instead (a portrait layout then fits a tall phone without losing its sides). Canvases with a
// higher sort order are drawn over (and hit before) those with a lower one; on a tie the later-created canvas
// is on top.

#include "engine/math/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Canvas : public ComponentOf<Canvas, UiComponent> {
public:
    UiKind Kind() const override { return UiKind::Canvas; }
    static constexpr float kDesignHeight = 1920.0f;

    int sortOrder = 0;
    float designHeight = kDesignHeight;
    float designWidth = 0;  // 0: no minimum width

    // Pixels per canvas unit: screen height / design height.
    float Scale() const;
    // The canvas in canvas units (design height high).
    Vector2 Size() const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

// Pixels per canvas unit for a screen of this size.
inline float CanvasScaleFor(Vector2 screenPixels, float designHeight = Canvas::kDesignHeight,
                            float designWidth = 0) {
    float s = designHeight > 0 && screenPixels.y > 0 ? screenPixels.y / designHeight : 1.0f;
    if (designWidth > 0 && screenPixels.x > 0 && screenPixels.x / designWidth < s)
        s = screenPixels.x / designWidth;
    return s;
}

}  // namespace engine
