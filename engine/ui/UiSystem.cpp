/*
 * Flattens the active canvases into a list of draw items, parents before children and lower
 * canvases first, and answers hit tests by walking that list backwards, so what is drawn last is
 * hit first. DrawList and Raycast both rebuild the shared items_ and sorted_ buffers, so the list
 * DrawList returns holds only until the next call of either. ProcessPointer keeps the pressed
 * button in pressed_ between frames until the release, and the destroy listener clears it if the
 * button's object goes away first.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

UiSystem::UiSystem(World& world) : world_(world) {
    canvases_.reserve(8);
    sorted_.reserve(8);
    items_.reserve(256);
    pressedGone_ = world_.AddDestroyListener([this](SceneObject* object) {
        if (pressed_ && pressed_->Owner() == object) pressed_ = nullptr;
    });
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    canvases_.push_back(canvas);
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    auto it = std::find(canvases_.begin(), canvases_.end(), canvas);
    if (it != canvases_.end()) canvases_.erase(it);
}

void UiSystem::SortCanvases() const {
    // Insertion sort: stable, no allocation, and there are only a handful of canvases.
    sorted_.clear();
    for (Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled()) continue;
        sorted_.push_back(c);
        // Only a strictly greater order swaps, so ties keep registration order: orders 5, 0, 5 for
        // A, B, C end as B, A, C, with C on top.
        for (std::size_t i = sorted_.size() - 1; i > 0 && sorted_[i - 1]->sortOrder > sorted_[i]->sortOrder;
             --i)
            std::swap(sorted_[i - 1], sorted_[i]);
    }
}

// An object's UI components, found in one pass (the first live one of each kind).
struct UiSystem::UiParts {
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
};

// The casts rely on Kind matching the concrete class. Enabled state is left to the callers, so a
// disabled first image still hides a second one.
UiSystem::UiParts UiSystem::ScanUi(const SceneObject& object) {
    UiParts p;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        auto* ui = dynamic_cast<UiComponent*>(c.get());
        if (!ui) continue;
        switch (ui->Kind()) {
            case UiKind::Canvas:
                if (!p.canvas) p.canvas = static_cast<Canvas*>(ui);
                break;
            case UiKind::RectTransform:
                if (!p.rect) p.rect = static_cast<RectTransform*>(ui);
                break;
            case UiKind::Image:
                if (!p.image) p.image = static_cast<Image*>(ui);
                break;
            case UiKind::Text:
                if (!p.text) p.text = static_cast<Text*>(ui);
                break;
            case UiKind::Button:
                if (!p.button) p.button = static_cast<Button*>(ui);
                break;
        }
    }
    return p;
}

void UiSystem::CollectTree(SceneObject& object, const Canvas* canvas, const UiPlacement& placement,
                           const UiParts& parts) const {
    UiDrawItem item;
    item.object = &object;
    item.canvas = canvas;
    item.rect = placement.rect;
    item.toScreen = placement.toScreen;
    if (parts.image && parts.image->Enabled()) item.image = parts.image;
    if (parts.text && parts.text->Enabled()) item.text = parts.text;
    if (parts.button && parts.button->Enabled()) item.button = parts.button;
    items_.push_back(item);
    for (SceneObject* child : object.Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        UiParts childParts = ScanUi(*child);
        // This also holds for a disabled nested canvas, which SortCanvases skips, so its own tree
        // is neither drawn nor hit.
        if (childParts.canvas) continue;  // a nested canvas is drawn as a canvas of its own
        CollectTree(*child, canvas, ChildPlacement(placement, *child, childParts.rect), childParts);
    }
}

void UiSystem::Collect() const {
    items_.clear();
    SortCanvases();
    Vector2 screen = world_.GetRuntime().GetPlatform().ScreenSize();
    for (Canvas* canvas : sorted_) {
        SceneObject* root = canvas->Owner();
        if (root->IsDestroyed()) continue;
        CollectTree(*root, canvas, CanvasRootPlacement(screen, canvas->designHeight, canvas->designWidth),
                    ScanUi(*root));
    }
}

const std::vector<UiDrawItem>& UiSystem::DrawList() const {
    Collect();
    return items_;
}

Button* UiSystem::HandlerFor(SceneObject& hit) const {
    for (SceneObject* o = &hit; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* button = dynamic_cast<Button*>(c.get());
            // The nearest enabled button decides: a non-interactable one ends the search with null
            // rather than passing the press to a button further up, while a disabled one is passed
            // over.
            if (button && button->Enabled() && !o->IsDestroyed())
                return button->interactable ? button : nullptr;
        }
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// The topmost area under the point ends the search even with no button to handle it, so the result
// can carry an object and a null button.
UiHit UiSystem::Raycast(Vector2 screenPoint) const {
    Collect();
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const UiDrawItem& item = *it;
        bool area = (item.image && item.image->raycastTarget) || (item.text && item.text->raycastTarget) ||
                    (item.button && item.button->interactable);
        if (!area) continue;
        if (item.toScreen.Determinant() == 0) continue;  // scaled to nothing
        // Testing in the item's own units keeps rotated rectangles exact. With scale 2 and the
        // pivot at pixel 100, pixel 130 becomes 15, inside a rectangle from -20 to 20.
        if (!item.rect.Contains(item.toScreen.Inverse().Apply(screenPoint))) continue;
        return {item.object, HandlerFor(*item.object)};
    }
    return {};
}

void UiSystem::ProcessPointer(const Input& input) {
    const PointerState& raw = input.Raw();
    if (raw.down) {
        pressed_ = Raycast(raw.position).button;
        if (pressed_) pressed_->OnPointerDown();
    }
    // Down is handled first, so a press and release reported in one frame can still click.
    // pressed_ is tested again because OnPointerDown may have destroyed the button's object.
    if (raw.up && pressed_) {
        Button* button = pressed_;
        pressed_ = nullptr;
        // A button hidden or disabled during the press hears nothing more of it.
        if (!button->IsActiveAndEnabled()) return;
        button->OnPointerUp();
        // A click needs the release over the same button, still able to take it.
        if (button->IsInteractable() && Raycast(raw.position).button == button) button->OnPointerClick();
    }
}

Vector2 UiSystem::ScreenToLocal(const SceneObject& object, Vector2 screenPoint) {
    Affine2 m = PlacementOf(object).toScreen;
    if (m.Determinant() == 0) return {};
    return m.Inverse().Apply(screenPoint);
}

Vector2 UiSystem::LocalToScreen(const SceneObject& object, Vector2 localPoint) {
    return PlacementOf(object).toScreen.Apply(localPoint);
}

// Gives the local position that would put the object's pivot at the screen point. The work is done
// in the parent's units, so the object's own scale and rotation don't matter: an anchor point at
// 500 and a target at 450 give -50.
Vector2 UiSystem::AnchoredPositionAt(const SceneObject& object, Vector2 screenPoint) {
    if (!object.Parent() || object.GetComponent<Canvas>()) return {};
    UiPlacement parent = PlacementOf(*object.Parent());
    if (parent.toScreen.Determinant() == 0) return {};
    Vector2 target = parent.toScreen.Inverse().Apply(screenPoint);
    return target - AnchorReference(parent, object.GetComponent<RectTransform>());
}

}  // namespace engine
