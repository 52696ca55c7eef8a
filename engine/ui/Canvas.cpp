/*
 * Works out the canvas's scale and size from the current screen on every call, storing neither,
 * and keeps the canvas listed with the UI system from OnCreate until OnDestroy.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Runtime.h"

namespace engine {

float Canvas::Scale() const {
    return CanvasScaleFor(GetRuntime().GetPlatform().ScreenSize(), designHeight, designWidth);
}

Vector2 Canvas::Size() const {
    Vector2 screen = GetRuntime().GetPlatform().ScreenSize();
    float s = CanvasScaleFor(screen, designHeight, designWidth);
    return {screen.x / s, screen.y / s};
}

void Canvas::OnCreate() {
    GetRuntime().Ui().RegisterCanvas(this);
    registered_ = true;
}

void Canvas::OnDestroy() {
    if (registered_) GetRuntime().Ui().UnregisterCanvas(this);
    registered_ = false;
}

}  // namespace engine
