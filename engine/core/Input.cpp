#include "engine/core/Input.h"

namespace engine {

void Input::BeginFrame(bool pressed, Vector2 position) {
    // A capture ends on the frame after its release.
    if (raw_.up) uiCaptured_ = false;
    raw_.down = pressed && !wasPressed_;
    raw_.up = !pressed && wasPressed_;
    raw_.held = pressed;
    raw_.position = position;
    wasPressed_ = pressed;
    if (raw_.down) uiCaptured_ = uiHitTest_ && uiHitTest_(position);
    if (uiCaptured_)
        world_ = PointerState{.position = position};
    else
        world_ = raw_;
}

}  // namespace engine
