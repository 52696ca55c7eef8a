#pragma once
// The single pointer. Each frame the platform reports whether it is pressed and where; from that
// come "went down this frame", "held" and "released this frame". A press that starts over an
// interactable UI element belongs to the UI: the world-facing queries see nothing of it until it
// is lifted. Screen coordinates are pixels, origin bottom left, y up.

#include <functional>

#include "engine/math/Math.h"

namespace engine {

struct PointerState {
    bool down = false;  // went down this frame
    bool held = false;  // pressed during this frame
    bool up = false;    // released this frame
    Vector2 position{};
};

class Input {
public:
    using UiHitTest = std::function<bool(Vector2 screenPoint)>;

    // Step 1 of the frame: the platform's pointer sample.
    void BeginFrame(bool pressed, Vector2 position);

    // What the world sees (a UI press is hidden).
    bool GetMouseButtonDown() const { return world_.down; }
    bool GetMouseButton() const { return world_.held; }
    bool GetMouseButtonUp() const { return world_.up; }
    Vector2 MousePosition() const { return raw_.position; }
    const PointerState& World() const { return world_; }
    // What the UI sees: every press.
    const PointerState& Raw() const { return raw_; }
    // True while the current press belongs to the UI.
    bool PressOnUi() const { return uiCaptured_; }

    void SetUiHitTest(UiHitTest test) { uiHitTest_ = std::move(test); }

private:
    PointerState raw_;
    PointerState world_;
    bool wasPressed_ = false;
    bool uiCaptured_ = false;
    UiHitTest uiHitTest_;
};

}  // namespace engine
