#pragma once
// The game in a browser canvas: a WebGL 2 context (OpenGL ES 3.0 as the desktop renderer uses it)
// through emscripten's HTML5 API, the mouse and the first finger as the single pointer, the
// keyboard's arrows, space and Escape as on the desktop, and the page's visibility and focus as
// notices for the game. The page sizes the canvas (CSS size and
// drawing buffer in device pixels); the platform reads both every frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Platform.h"
#include "engine/platform/desktop/PointerMapping.h"
#include "engine/platform/web/SinglePointer.h"

struct EmscriptenMouseEvent;
struct EmscriptenTouchEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenFocusEvent;
struct EmscriptenKeyboardEvent;

namespace engine::desktop {
class SceneRenderer;
class FrameTarget;
}  // namespace engine::desktop

namespace engine::web {

struct WebOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    std::string assetDir = "/assets";
    // Multisampling of the off-screen frame; -1: 4 on a graphics card, none on a software renderer.
    int samples = -1;
};

class WebPlatform final : public Platform {
public:
    // Creates the WebGL 2 context and the renderer; logs and returns null when that fails.
    static std::unique_ptr<WebPlatform> Create(const WebOptions& options);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Platform
    PointerSample PollEvents() override;
    float FrameDeltaTime() override;
    Vector2 ScreenSize() const override;
    void Render(World& world) override;
    void Present() override;
    bool QuitRequested() const override { return quit_; }
    void OpenUrl(std::string_view url) override;
    bool IsHeadless() const override { return false; }
    bool RegisterShader(std::string_view name, const char* worldFragment, const char* uiFragment) override;
    void RequestQuit() override { quit_ = true; }

    struct Notice {
        enum Kind { Pause, Focus } kind;
        bool value;
    };
    // Notices since the last call, oldest first: the page hidden or shown (Pause), focus.
    const std::vector<Notice>& TakeNotices();
    bool Hidden() const { return hidden_; }
    // The next frame's time starts now (after a pause nothing is counted).
    void ResetFrameTime() { frameTimeStarted_ = false; }

    // Called once, inside the first press or touch's own event handler: the moment a browser lets
    // a page start sound.
    void OnFirstGesture(std::function<void()> callback) { firstGesture_ = std::move(callback); }
    // Called inside the event that hides the page, before its Pause notice is queued: a hidden page
    // runs no frames, and may be closed before it is shown again, so what must be saved on hiding
    // cannot wait for the next frame.
    void OnHide(std::function<void()> callback) { hide_ = std::move(callback); }

    // Draw calls of the last frame (world, world texts and canvases, and the blit to the page).
    int LastDrawCalls() const { return lastDrawCalls_; }
    desktop::SceneRenderer& Scene() { return *scene_; }

private:
    WebPlatform() = default;
    void UpdateMetrics();
    Vector2 ToScreen(double cssX, double cssY) const;
    void Gesture();

    static int OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static int OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static int OnFocus(int type, const EmscriptenFocusEvent* event, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);

    WebOptions options_;
    std::intptr_t context_ = 0;
    std::unique_ptr<desktop::SceneRenderer> scene_;
    std::unique_ptr<desktop::FrameTarget> target_;
    desktop::WindowMetrics metrics_;
    SinglePointer pointer_;
    std::vector<Notice> notices_;
    std::vector<Notice> handedOut_;
    std::vector<SinglePointer::Touch> touches_;
    KeySet keys_ = 0;  // pressed since the last poll
    std::function<void()> firstGesture_;
    std::function<void()> hide_;
    double lastFrame_ = 0;
    bool frameTimeStarted_ = false;
    bool hidden_ = false;
    bool focused_ = true;
    bool quit_ = false;
    bool softwareRenderer_ = false;
    int lastDrawCalls_ = 0;
};

}  // namespace engine::web
