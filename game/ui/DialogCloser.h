#pragma once
// The key that closes dialogs (Escape on a keyboard). Each dialog registers its root object and
// the button that closes it; the key presses that button on the topmost open dialog (the one
// drawn last), so closing by key is closing by the button: the same press feedback and sound, the
// same handler with all its effects. A dialog that has no way out at the moment (no close button,
// or one that is hidden or not yet pressable) keeps the key: nothing happens. So does every dialog
// while an ad covers the screen.

#include <functional>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace game {

class DialogCloser {
public:
    // The button the key presses now; null when the dialog cannot be closed at the moment.
    using CloseButton = std::function<engine::Button*()>;

    static DialogCloser& Instance();
    DialogCloser() = default;
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

    // Once per dialog and game-scene start. A null closeButton registers a dialog with no close.
    void Register(engine::SceneObject* dialog, CloseButton closeButton);
    // The same with a fixed close button object (its Button component); null for none.
    void Register(engine::SceneObject* dialog, engine::SceneObject* closeButton);

    // The topmost open dialog, or null when none is open.
    engine::SceneObject* Topmost() const;
    // The key: presses the topmost open dialog's close button when it takes presses. True when a
    // dialog was open, whether or not it could be closed (the key is then spent on it).
    bool CloseTopmost();

private:
    struct Entry {
        engine::Handle<engine::SceneObject> dialog;
        CloseButton closeButton;
    };
    std::vector<Entry> dialogs_;
};

}  // namespace game
