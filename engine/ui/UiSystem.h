#pragma once
// The two canvases, rect transforms, texts, images and buttons. (Filled in by the UI work.)

#include "engine/core/Input.h"

namespace engine {

class World;

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    // True when an interactable UI element is under the screen point (front to back).
    bool HitTest(Vector2 screenPoint) const;
    // Step 1 of the frame, after the pointer sample: presses and clicks for the UI.
    void ProcessPointer(const Input& input);

private:
    World& world_;
};

}  // namespace engine
