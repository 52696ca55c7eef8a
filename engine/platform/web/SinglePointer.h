#pragma once
// The browser's mouse and fingers as the game's one pointer. The mouse works as on the desktop. Of
// the fingers only the first one down counts, until it lifts: further fingers neither move nor
// release the pointer, so a second touch during a drag cannot drop or teleport the block. While the
// mouse button is held, touches are ignored, and the other way round.

#include "engine/core/Platform.h"
#include "engine/platform/desktop/PointerLatch.h"

namespace engine::web {

class SinglePointer {
public:
    struct Touch {
        long id = 0;
        Vector2 position{};  // engine screen pixels
    };

    void MouseDown(Vector2 position) {
        if (touching_) return;
        mouseDown_ = true;
        latch_.Move(position);
        latch_.ButtonEvent(true);
    }
    void MouseMove(Vector2 position) {
        if (!touching_) latch_.Move(position);
    }
    void MouseUp(Vector2 position) {
        if (!mouseDown_) return;
        mouseDown_ = false;
        latch_.Move(position);
        latch_.ButtonEvent(false);
    }

    // `changed` are the touches that started with this event.
    void TouchStart(const Touch* changed, int count) {
        if (touching_ || mouseDown_ || count <= 0) return;
        touching_ = true;
        touchId_ = changed[0].id;
        latch_.Move(changed[0].position);
        latch_.ButtonEvent(true);
    }
    void TouchMove(const Touch* changed, int count) {
        if (const Touch* mine = Mine(changed, count)) latch_.Move(mine->position);
    }
    // Ended or cancelled touches.
    void TouchEnd(const Touch* changed, int count) {
        const Touch* mine = Mine(changed, count);
        if (!mine) return;
        touching_ = false;
        latch_.Move(mine->position);
        latch_.ButtonEvent(false);
    }

    // The pointer for one frame (a press and release between two frames still shows as pressed).
    PointerSample Sample() { return latch_.Sample(); }
    bool Touching() const { return touching_; }

private:
    const Touch* Mine(const Touch* changed, int count) const {
        if (!touching_) return nullptr;
        for (int i = 0; i < count; ++i) {
            if (changed[i].id == touchId_) return &changed[i];
        }
        return nullptr;
    }

    desktop::PointerLatch latch_;
    bool touching_ = false;
    bool mouseDown_ = false;
    long touchId_ = 0;
};

}  // namespace engine::web
