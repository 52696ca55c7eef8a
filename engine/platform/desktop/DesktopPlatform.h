#pragma once
// The game in a window: GLFW for the window and the mouse, OpenGL ES 3.0 for drawing. The mouse is
// the single pointer. Window events that are notices for the game (minimised, focus) are queued
// and handed to the loop, which passes them to the Runtime between frames.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Platform.h"
#include "engine/platform/desktop/PointerLatch.h"
#include "engine/platform/desktop/PointerMapping.h"

struct GLFWwindow;

namespace engine::desktop {

class SceneRenderer;
class FrameTarget;

struct DesktopOptions {
    int width = 540;  // window units
    int height = 960;
    // The smallest the window may be made, in window units (0: no limit); a smaller size asked for
    // opens at the limit.
    int minWidth = 0;
    int minHeight = 0;
    std::string title;     // the application names its window
    std::string assetDir;  // empty: the source tree's assets/
    std::string
        cacheDir;  // what is worked out once and kept (the font atlas); empty: the build tree's cache/
    // Multisampling of the off-screen frame; -1: 4 on a graphics card, none on a software renderer
    // (where it doubles the frame's cost), except for a screenshot.
    int samples = -1;
    bool vsync = true;  // asked for; the loop caps itself anyway
};

// Whether a display server is there to open a window on.
bool DisplayAvailable();

class DesktopPlatform final : public Platform {
public:
    // Opens the window and the GL context; logs and returns null when that fails.
    static std::unique_ptr<DesktopPlatform> Create(const DesktopOptions& options);
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Platform
    PointerSample PollEvents() override;
    float FrameDeltaTime() override;
    Vector2 ScreenSize() const override;
    void Render(World& world) override;
    void Present() override;
    bool QuitRequested() const override;
    void OpenUrl(std::string_view url) override;
    std::string ClipboardText() override;
    void SetClipboardText(std::string_view text) override;
    bool IsHeadless() const override { return false; }
    bool RegisterShader(std::string_view name, const char* worldFragment, const char* uiFragment) override;

    // For the loop: gathers window events (call once per loop turn, before the frame).
    void PumpEvents();
    // Waits for events up to `seconds` (used while minimised).
    void WaitEvents(double seconds);
    bool Iconified() const { return iconified_; }
    bool Focused() const { return focused_; }
    void RequestQuit() override { quit_ = true; }
    // The next frame's time starts now (after a pause nothing is counted).
    void ResetFrameTime();

    struct Notice {
        enum Kind { Pause, Focus } kind;
        bool value;
    };
    // Notices since the last call, oldest first.
    const std::vector<Notice>& TakeNotices();

    // Writes frame `frame` (1 = first presented frame) to a PNG, then asks to quit. The log line
    // names the frame counted after the first `framesBefore` (the caller's own frame count).
    void RequestScreenshot(std::string path, std::int64_t frame, std::int64_t framesBefore = 0);
    bool ScreenshotWritten() const { return screenshotWritten_; }
    bool ScreenshotFailed() const { return screenshotFailed_; }
    std::int64_t PresentedFrames() const { return presented_; }

    // A scripted pointer, given in window coordinates so that it goes through the same mapping as
    // the real mouse. While a script drives the pointer, the real mouse is ignored.
    void SetScriptedPointer(bool active) { scripted_ = active; }
    void InjectCursor(double windowX, double windowY);
    void InjectButton(bool pressed);
    // A scripted key press, seen by the next frame.
    void InjectKey(Key key) { keys_ |= KeyBit(key); }
    const WindowMetrics& Metrics() const { return metrics_; }

    SceneRenderer& Scene() { return *scene_; }

private:
    DesktopPlatform() = default;
    void UpdateMetrics();
    static void OnCursor(GLFWwindow* window, double x, double y);
    static void OnButton(GLFWwindow* window, int button, int action, int mods);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnIconify(GLFWwindow* window, int iconified);
    static void OnFocus(GLFWwindow* window, int focused);

    GLFWwindow* window_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<FrameTarget> target_;
    DesktopOptions options_;
    WindowMetrics metrics_;
    PointerLatch pointer_;
    KeySet keys_ = 0;  // pressed since the last sample
    bool scripted_ = false;
    bool iconified_ = false;
    bool focused_ = true;
    bool quit_ = false;
    std::vector<Notice> notices_;
    std::vector<Notice> handedOut_;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool frameTimeStarted_ = false;
    std::int64_t presented_ = 0;
    std::string screenshotPath_;
    std::int64_t screenshotFrame_ = -1;
    std::int64_t screenshotFramesBefore_ = 0;
    bool screenshotWritten_ = false;
    bool screenshotFailed_ = false;
    std::vector<std::uint8_t> pixels_;
    bool softwareRenderer_ = false;
};

}  // namespace engine::desktop
