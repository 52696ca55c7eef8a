#pragma once
// The UI's frame work: which element a press goes to, presses and clicks, and the list of what to
// draw. Canvases register themselves; each is a tree of UI objects (see Canvas, RectTransform).
//
// Order: canvases by sort order (ties: creation order); inside a canvas a child is drawn over its
// parent and a later sibling over an earlier one. Hit-testing walks that order from the front.
// A hit area is an active object with an enabled raycast-target Image or Text, or an interactable
// Button. The front-most hit area under the point decides: its press goes to the nearest enabled
// Button on it or above it (within its canvas) when that button is interactable; otherwise the press
// is taken by the UI and goes nowhere (the area blocks). Either way the world does not see it.

#include <cstdint>
#include <vector>

#include "engine/core/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class World;
class SceneObject;
class Canvas;
class Image;
class Text;
class Button;

// One UI object to draw, back to front.
struct UiDrawItem {
    SceneObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;         // in the object's own units, around its pivot
    Affine2 toScreen;  // own units to screen pixels
    const Image* image = nullptr;
    const Text* text = nullptr;
    const Button* button = nullptr;
};

struct UiHit {
    SceneObject* object = nullptr;  // the front-most hit area, null when the point misses the UI
    Button* button = nullptr;       // the interactable button that takes the press, or null (blocked)
};

class UiSystem {
public:
    explicit UiSystem(World& world);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // True when a press at this screen point belongs to the UI (a button or a blocking area).
    bool HitTest(Vector2 screenPoint) const { return Raycast(screenPoint).object != nullptr; }
    UiHit Raycast(Vector2 screenPoint) const;
    // Step 1 of the frame, after the pointer sample: presses and clicks for the UI.
    void ProcessPointer(const Input& input);
    // The button holding the current press, or null.
    Button* PressedButton() const { return pressed_; }

    // Every visible UI object, back to front. Rebuilt by each call; the buffer is reused.
    const std::vector<UiDrawItem>& DrawList() const;

    // Converts between screen pixels and an object's own units (around its pivot).
    static Vector2 ScreenToLocal(const SceneObject& object, Vector2 screenPoint);
    static Vector2 LocalToScreen(const SceneObject& object, Vector2 localPoint);
    // The local position that puts the object's pivot on this screen point (for overlays that
    // follow something on the board).
    static Vector2 AnchoredPositionAt(const SceneObject& object, Vector2 screenPoint);

    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);

private:
    void Collect() const;
    struct UiParts;
    static UiParts ScanUi(const SceneObject& object);
    void CollectTree(SceneObject& object, const Canvas* canvas, const UiPlacement& placement,
                     const UiParts& parts) const;
    void SortCanvases() const;
    Button* HandlerFor(SceneObject& hit) const;

    World& world_;
    World::ListenerToken pressedGone_;
    std::vector<Canvas*> canvases_;  // registration order
    mutable std::vector<Canvas*> sorted_;
    mutable std::vector<UiDrawItem> items_;
    Button* pressed_ = nullptr;
};

}  // namespace engine
