#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle (the canvas at the top).
// Anchors are fractions of the parent's rectangle; the object's size is the anchors' span plus
// sizeDelta (so with both anchors at one point, sizeDelta is the size). The object's local
// position (x, y) is its pivot's offset from the anchor point, in canvas units; its local scale and
// rotation about z turn and scale the rectangle around the pivot, and apply to its children.
// A UI object without a RectTransform fills its parent (stretched anchors, centred pivot).

#include "engine/math/Math.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform : public ComponentOf<RectTransform, UiComponent> {
public:
    UiKind Kind() const override { return UiKind::RectTransform; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    void SetAnchor(Vector2 anchor) { anchorMin = anchorMax = anchor; }
    // The owner's local position as a 2D offset from the anchor point.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The size in canvas units, after the anchors.
    Vector2 Size() const;
    // Changes sizeDelta so that the size becomes this (anchors stay).
    void SetSize(Vector2 size);
    void SetWidth(float width) { SetSize({width, Size().y}); }
    void SetHeight(float height) { SetSize({Size().x, height}); }
    // The rectangle in the object's own units, around its pivot.
    Rect LocalRect() const;
    // Maps the object's own units to screen pixels.
    Affine2 LocalToScreen() const;
    // The screen-pixel bounds of the rectangle (exact when nothing above it is rotated).
    Rect ScreenRect() const;
};

// Where a UI object sits: its rectangle in its own units and the map to screen pixels.
struct UiPlacement {
    Rect rect;
    Affine2 toScreen;
};

class SceneObject;

// The placement of a canvas root covering a screen of this size.
UiPlacement CanvasRootPlacement(Vector2 screenPixels, float designHeight, float designWidth = 0);
// The placement of object (with its RectTransform, or null) inside its parent's placement.
UiPlacement ChildPlacement(const UiPlacement& parent, const SceneObject& object, const RectTransform* rect);
// Where, in the parent's units, an object's pivot sits when its local position is zero.
Vector2 AnchorReference(const UiPlacement& parent, const RectTransform* rect);
// The placement of any object below a canvas (or, with no canvas above it, below a virtual canvas
// covering the screen).
UiPlacement PlacementOf(const SceneObject& object);

}  // namespace engine
