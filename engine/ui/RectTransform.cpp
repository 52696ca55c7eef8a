/*
 * Works out where UI objects sit by composing placements, each a rectangle in the object's own
 * units plus a map to screen pixels, from the canvas root down to the object. Nothing is cached:
 * Size, LocalRect, LocalToScreen and ScreenRect walk the parent chain again through PlacementOf,
 * so they reflect the current anchors, transforms and screen size, at a cost that grows with
 * depth.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// The rotation about z of a quaternion, in radians (the angle the local x axis is turned by).
float ZAngle(const Quaternion& q) {
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;  // the usual case, without the trigonometry
    Vector3 x = q * Vector3{1, 0, 0};
    return std::atan2(x.y, x.x);
}

Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

UiPlacement CanvasRootPlacement(Vector2 screenPixels, float designHeight, float designWidth) {
    float s = CanvasScaleFor(screenPixels, designHeight, designWidth);
    Vector2 size{screenPixels.x / s, screenPixels.y / s};
    UiPlacement p;
    // The canvas's origin is its centre: a 1080 by 1920 screen at scale 1 gives x from -540 to
    // 540, and (0, 0) maps to pixel (540, 960).
    p.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    p.toScreen = Affine2::Translate(screenPixels * 0.5f) * Affine2::Scale({s, s});
    return p;
}

Vector2 AnchorReference(const UiPlacement& parent, const RectTransform* rt) {
    Vector2 anchorMin = rt ? rt->anchorMin : Vector2{0, 0};
    Vector2 anchorMax = rt ? rt->anchorMax : Vector2{1, 1};
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    // The pivot picks the point between the anchors: with anchors 0.25 and 0.75 and pivot 0, t is
    // 0.25, which in a parent spanning -500 to 500 is -250.
    Vector2 t = Lerp2(anchorMin, anchorMax, pivot);
    return parent.rect.Min() + Vector2{parent.rect.width * t.x, parent.rect.height * t.y};
}

UiPlacement ChildPlacement(const UiPlacement& parent, const SceneObject& object, const RectTransform* rt) {
    Vector2 anchorMin = rt ? rt->anchorMin : Vector2{0, 0};
    Vector2 anchorMax = rt ? rt->anchorMax : Vector2{1, 1};
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    Vector2 sizeDelta = rt ? rt->sizeDelta : Vector2{0, 0};
    Vector2 parentSize = parent.rect.Size();
    Vector2 size{parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                 parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    Vector2 reference = AnchorReference(parent, rt);
    Vector3 local = object.LocalPosition();
    Vector3 scale = object.LocalScale();
    UiPlacement p;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Scale and rotation act around the pivot because p.rect has the pivot at its origin; the
    // parent's map on the left makes the parent's own scale and rotation carry down.
    p.toScreen = parent.toScreen * Affine2::TRS(reference + Vector2{local.x, local.y},
                                                ZAngle(object.LocalRotation()), {scale.x, scale.y});
    return p;
}

UiPlacement PlacementOf(const SceneObject& object) {
    // The chain up to the nearest canvas, walked back down. Fixed storage: UI trees are shallow.
    constexpr int kMaxDepth = 64;
    const SceneObject* chain[kMaxDepth];
    int depth = 0;
    const Canvas* canvas = nullptr;
    for (const SceneObject* o = &object; o && depth < kMaxDepth; o = o->Parent()) {
        // The canvas stays out of the chain, so its own local position, scale and rotation have no
        // effect on the layout.
        if ((canvas = o->GetComponent<Canvas>())) break;
        chain[depth++] = o;
    }
    Vector2 screen = object.GetWorld().GetRuntime().GetPlatform().ScreenSize();
    UiPlacement p = canvas ? CanvasRootPlacement(screen, canvas->designHeight, canvas->designWidth)
                           : CanvasRootPlacement(screen, Canvas::kDesignHeight);
    for (int i = depth - 1; i >= 0; --i)
        p = ChildPlacement(p, *chain[i], chain[i]->GetComponent<RectTransform>());
    return p;
}

Vector2 RectTransform::AnchoredPosition() const {
    Vector3 p = Owner()->LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector3 p = Owner()->LocalPosition();
    Owner()->SetLocalPosition({position.x, position.y, p.z});
}

Vector2 RectTransform::Size() const {
    return PlacementOf(*Owner()).rect.Size();
}

void RectTransform::SetSize(Vector2 size) {
    Vector2 now = Size();
    // Size grows one for one with sizeDelta, so adding the difference is enough: at 520 wide with
    // sizeDelta 20, asking for 600 gives sizeDelta 100.
    sizeDelta = sizeDelta + (size - now);
}

Rect RectTransform::LocalRect() const {
    return PlacementOf(*Owner()).rect;
}

Affine2 RectTransform::LocalToScreen() const {
    return PlacementOf(*Owner()).toScreen;
}

Rect RectTransform::ScreenRect() const {
    UiPlacement p = PlacementOf(*Owner());
    return p.toScreen.Bounds(p.rect);
}

}  // namespace engine
