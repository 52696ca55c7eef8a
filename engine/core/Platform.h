#pragma once
// What the frame needs from the machine: pointer events, frame time, screen size, drawing and
// presenting. The headless platform is the default; the desktop window is another back end.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"
#include "engine/math/Math.h"

namespace engine {

class World;

// What a game asks of the device at start: the screen's orientation, whether it may dim and sleep,
// whether several fingers count, the frame rate to hold. A desktop window is portrait by its size,
// never sleeps the screen and has one pointer; the window loop holds 60 frames a second.
struct DeviceSettings {
    bool portrait = false;
    bool neverSleep = false;
    bool multiTouch = true;
    int targetFrameRate = 0;  // 0: the platform's own
};

// What a frame's input is: the pointer, and the keys pressed since the previous sample.
struct PointerSample {
    bool pressed = false;
    Vector2 position{};
    KeySet keysDown = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Step 1 of the frame: gathers events and reports the pointer and the keys.
    virtual PointerSample PollEvents() = 0;
    // Real seconds since the previous frame (headless: a fixed step).
    virtual float FrameDeltaTime() = 0;
    // Pixels.
    virtual Vector2 ScreenSize() const = 0;
    virtual void Render(World& /*world*/) {}
    virtual void Present() {}
    virtual bool QuitRequested() const { return false; }
    virtual void OpenUrl(std::string_view url) = 0;
    virtual bool IsHeadless() const { return true; }
    // Makes a custom shader usable by materials under `name`: GLSL ES 3.0 fragment sources for the
    // world's meshes and, when given, for UI images (the desktop renderer describes the interface).
    // False when the shader does not build; its materials then draw unlit. Without a renderer
    // nothing is drawn, so every shader is accepted.
    virtual bool RegisterShader(std::string_view /*name*/, const char* /*worldFragment*/,
                                const char* /*uiFragment*/) {
        return true;
    }
    // Ends the run after the current frame.
    virtual void RequestQuit() = 0;
    // The system clipboard's text (empty when it holds no text), and putting text on it.
    virtual std::string ClipboardText() { return {}; }
    virtual void SetClipboardText(std::string_view /*text*/) {}
    void ApplyDeviceSettings(const DeviceSettings& settings) { deviceSettings_ = settings; }
    const DeviceSettings& GetDeviceSettings() const { return deviceSettings_; }

private:
    DeviceSettings deviceSettings_;
};

// No window: the pointer is whatever a test or a script sets; frames are exactly 1/60 s.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(Vector2 screenSize = {1080, 1920}) : screenSize_(screenSize) {}

    void SetPointer(bool pressed, Vector2 position) { pointer_ = {pressed, position}; }
    void SetPointerPosition(Vector2 position) { pointer_.position = position; }
    void SetPressed(bool pressed) { pointer_.pressed = pressed; }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // A key press that the next frame sees.
    void PressKey(Key key) { keys_ |= KeyBit(key); }
    void RequestQuit() override { quit_ = true; }
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    // A clipboard of its own, as a test sets and reads it.
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(std::string_view text) override { clipboard_ = text; }

    PointerSample PollEvents() override {
        PointerSample sample = pointer_;
        sample.keysDown = keys_;
        keys_ = 0;
        return sample;
    }
    float FrameDeltaTime() override;
    Vector2 ScreenSize() const override { return screenSize_; }
    bool QuitRequested() const override { return quit_; }
    void OpenUrl(std::string_view url) override { openedUrls_.emplace_back(url); }

private:
    PointerSample pointer_;
    KeySet keys_ = 0;
    Vector2 screenSize_;
    bool quit_ = false;
    std::vector<std::string> openedUrls_;
    std::string clipboard_;
};

}  // namespace engine
