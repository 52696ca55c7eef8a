#include "game/ui/DialogCloser.h"

#include <algorithm>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "sdk/ads/AdNetwork.h"

namespace game {

namespace {

// The sibling indexes from the root down to the object.
void PlaceOf(const engine::SceneObject* object, std::vector<int>& place) {
    place.clear();
    for (const engine::SceneObject* o = object; o; o = o->Parent()) place.push_back(o->SiblingIndex());
    std::reverse(place.begin(), place.end());
}

}  // namespace

DialogCloser& DialogCloser::Instance() {
    return engine::Runtime::Current().Get<DialogCloser>();
}

void DialogCloser::Register(engine::SceneObject* dialog, CloseButton closeButton) {
    if (!dialog) return;
    // Dialogs of an earlier game scene are gone; a dialog registered again takes its new button.
    std::erase_if(dialogs_, [dialog](const Entry& e) { return !e.dialog || e.dialog.Get() == dialog; });
    dialogs_.push_back({dialog, std::move(closeButton)});
}

void DialogCloser::Register(engine::SceneObject* dialog, engine::SceneObject* closeButton) {
    engine::Handle<engine::Button> button =
        closeButton ? closeButton->GetComponent<engine::Button>() : nullptr;
    Register(dialog, button ? CloseButton([button] { return button.Get(); }) : CloseButton());
}

engine::SceneObject* DialogCloser::Topmost() const {
    // Drawn later means later in the hierarchy's order: the first differing sibling index decides,
    // and a child draws after its parent.
    engine::SceneObject* top = nullptr;
    std::vector<int> topPlace, place;
    for (const Entry& e : dialogs_) {
        engine::SceneObject* dialog = e.dialog;
        if (!dialog || !dialog->ActiveInHierarchy()) continue;
        PlaceOf(dialog, place);
        if (!top || place > topPlace) {
            top = dialog;
            topPlace.swap(place);
        }
    }
    return top;
}

bool DialogCloser::CloseTopmost() {
    engine::SceneObject* top = Topmost();
    if (!top) return false;
    // An ad over everything keeps its input: the dialogs under it are out of reach until it closes.
    if (sdk::AdNetwork* ads = engine::Runtime::Current().Find<sdk::AdNetwork>();
        ads && ads->Presenter().Showing())
        return true;
    for (const Entry& e : dialogs_) {
        if (e.dialog.Get() != top) continue;
        engine::Button* button = e.closeButton ? e.closeButton() : nullptr;
        if (!button || !button->IsInteractable()) return true;
        engine::Handle<engine::Button> pressed = button;
        button->OnPointerDown();
        if (pressed) pressed->OnPointerUp();
        if (pressed && pressed->IsInteractable()) pressed->OnPointerClick();
        return true;
    }
    return true;
}

}  // namespace game
