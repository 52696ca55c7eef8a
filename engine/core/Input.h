#pragma once
// The single pointer and the few keys a game reads. Each frame the platform reports whether the
// pointer is pressed and where; from that come "went down this frame", "held" and "released this
// frame". A press that starts over an interactable UI element belongs to the UI: the world-facing
// queries see nothing of it until it is lifted. Screen coordinates are pixels, origin bottom left,
// y up. Keys are reported as presses: a key went down (or repeated while held) since the frame
// before.

#include <cstdint>
#include <functional>

#include "engine/math/Math.h"

namespace engine {

enum class Key : std::uint8_t { Left, Right, Up, Down, Space, Escape };

// One bit per Key.
using KeySet = std::uint32_t;
constexpr KeySet KeyBit(Key key) {
    return KeySet{1} << static_cast<unsigned>(key);
}

struct PointerState {
    bool down = false;  // went down this frame
    bool held = false;  // pressed during this frame
    bool up = false;    // released this frame
    Vector2 position{};
};

class Input {
public:
    using UiHitTest = std::function<bool(Vector2 screenPoint)>;

    // Step 1 of the frame: the platform's pointer sample.
    void BeginFrame(bool pressed, Vector2 position);

    // What the world sees (a UI press is hidden).
    bool GetMouseButtonDown() const { return world_.down; }
    bool GetMouseButton() const { return world_.held; }
    bool GetMouseButtonUp() const { return world_.up; }
    Vector2 MousePosition() const { return raw_.position; }
    const PointerState& World() const { return world_; }
    // What the UI sees: every press.
    const PointerState& Raw() const { return raw_; }
    // True while the current press belongs to the UI.
    bool PressOnUi() const { return uiCaptured_; }

    void SetUiHitTest(UiHitTest test) { uiHitTest_ = std::move(test); }

    // Step 1 of the frame: the keys pressed since the last frame.
    void SetKeysDown(KeySet keys) { keysDown_ = keys; }
    // Whether the key was pressed (or repeated) since the last frame.
    bool GetKeyDown(Key key) const { return (keysDown_ & KeyBit(key)) != 0; }
    KeySet KeysDown() const { return keysDown_; }

private:
    PointerState raw_;
    PointerState world_;
    bool wasPressed_ = false;
    bool uiCaptured_ = false;
    KeySet keysDown_ = 0;
    UiHitTest uiHitTest_;
};

}  // namespace engine
