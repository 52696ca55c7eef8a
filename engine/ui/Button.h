#pragma once
// A pressable UI element. The UI system calls OnPointerDown when a press starts over it,
// OnPointerUp when that press ends (wherever the pointer is, unless the button was hidden or disabled
// meanwhile), and OnPointerClick when the press
// ends over the same button. A non-interactable button takes no presses. Derive from Button to add
// behaviour (call the base so the events still run).

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/ui/UiComponent.h"

namespace engine {

// A list of listeners called in the order they were added. Listeners are run-time wiring: a copy
// (a button copied from a template) starts with none, so a copy never calls its original's handlers.
class UiEvent {
public:
    using Listener = std::function<void()>;
    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    // Runs the listeners present when the call starts; a listener may add or remove listeners.
    void Invoke() const;

private:
    std::vector<Listener> listeners_;
};

class Button : public ComponentOf<Button, UiComponent> {
public:
    UiKind Kind() const override { return UiKind::Button; }
    bool interactable = true;
    UiEvent onClick;
    UiEvent onPointerDown;
    UiEvent onPointerUp;

    virtual void OnPointerDown() { onPointerDown.Invoke(); }
    virtual void OnPointerUp() { onPointerUp.Invoke(); }
    virtual void OnPointerClick() { onClick.Invoke(); }
    // Takes presses now: enabled, interactable, and on an object active in the hierarchy.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
};

}  // namespace engine
