#pragma once
// Turns the button events between two frames into the one pointer sample a frame gets. A click
// whose press and release both fall between two frames must still be seen: the frame reports it
// pressed, and the next frame reports the release.

#include "engine/core/Platform.h"

namespace engine::desktop {

class PointerLatch {
public:
    void ButtonEvent(bool pressed) {
        if (pressed) {
            down_ = true;
            pressedSinceSample_ = true;
        } else {
            down_ = false;
        }
    }
    void Move(Vector2 position) { position_ = position; }

    PointerSample Sample() {
        PointerSample s{down_ || pressedSinceSample_, position_};
        pressedSinceSample_ = false;
        return s;
    }
    bool Down() const { return down_; }
    Vector2 Position() const { return position_; }

private:
    bool down_ = false;
    bool pressedSinceSample_ = false;
    Vector2 position_{};
};

}  // namespace engine::desktop
