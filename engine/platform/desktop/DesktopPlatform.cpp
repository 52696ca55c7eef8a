/*
 * Connects a GLFW window, its OpenGL ES context and the renderer to the engine's platform
 * interface. GLFW calls the static callbacks while events are pumped or waited for; they store
 * pointer moves, key bits and notices, which PollEvents and TakeNotices later hand out. Render
 * passes the off-screen target to the scene renderer, and Present counts the frame, saves it if it
 * is the requested one, and swaps buffers. The drawing calls rely on the context and renderer that
 * Create sets up, and the destructor releases the renderer before the window.
 */
#include "engine/platform/desktop/DesktopPlatform.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/FrameClock.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/desktop/FrameTarget.h"
#include "engine/platform/desktop/Gl.h"
#include "engine/platform/desktop/Png.h"
#include "engine/platform/desktop/SceneRenderer.h"

#ifndef QUORBITAL_ASSET_DIR
#define QUORBITAL_ASSET_DIR "assets"
#endif

namespace engine::desktop {

namespace {

void OnGlfwError(int code, const char* description) {
    char line[512];
    std::snprintf(line, sizeof line, "window system error %d: %s", code, description ? description : "");
    Log::Warning(line);
}

// Create stores the pointer before it installs any callback, so it is set here. It aims at the
// object itself, which stays in place when the unique_ptr moves.
DesktopPlatform* From(GLFWwindow* window) {
    return static_cast<DesktopPlatform*>(glfwGetWindowUserPointer(window));
}

}  // namespace

bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::Create(const DesktopOptions& options) {
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        Log::Error("the window system did not start");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on an early return
    // destroys p: with a window the destructor also shuts GLFW down, without one it does nothing,
    // which is why the no-window path calls glfwTerminate itself.
    std::unique_ptr<DesktopPlatform> p(new DesktopPlatform());
    p->options_ = options;
    if (p->options_.assetDir.empty()) p->options_.assetDir = QUORBITAL_ASSET_DIR;
    if (p->options_.cacheDir.empty()) p->options_.cacheDir = QUORBITAL_CACHE_DIR;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // The window's own surface needs no depth, stencil or samples, as the scene goes through the
    // off-screen FrameTarget.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    // Either context creation interface serves; EGL first, the window system's own second.
    const int apis[2] = {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API};
    for (int api : apis) {
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        // With a width of 540 and a minimum of 600 the window opens at 600.
        p->window_ = glfwCreateWindow(std::max(options.width, options.minWidth),
                                      std::max(options.height, options.minHeight), options.title.c_str(),
                                      nullptr, nullptr);
        if (p->window_) break;
    }
    if (!p->window_) {
        Log::Error("no window with an OpenGL ES 3.0 context could be opened");
        glfwTerminate();
        return nullptr;
    }
    if (options.minWidth > 0 || options.minHeight > 0)
        glfwSetWindowSizeLimits(p->window_, options.minWidth > 0 ? options.minWidth : GLFW_DONT_CARE,
                                options.minHeight > 0 ? options.minHeight : GLFW_DONT_CARE, GLFW_DONT_CARE,
                                GLFW_DONT_CARE);
    // The swap interval, the GL strings and the renderer's Init act on the current context, so
    // this comes before them.
    glfwMakeContextCurrent(p->window_);
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwSetWindowUserPointer(p->window_, p.get());
    glfwSetCursorPosCallback(p->window_, OnCursor);
    glfwSetMouseButtonCallback(p->window_, OnButton);
    glfwSetKeyCallback(p->window_, OnKey);
    glfwSetWindowIconifyCallback(p->window_, OnIconify);
    glfwSetWindowFocusCallback(p->window_, OnFocus);
    p->UpdateMetrics();

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    char line[256];
    std::snprintf(line, sizeof line, "window %dx%d, %s on %s", p->metrics_.framebufferWidth,
                  p->metrics_.framebufferHeight, version ? version : "?", renderer ? renderer : "?");
    Log::Info(line);
    // A substring match, as the renderer string carries more than the driver's name. The result
    // only steers the default sample count in Render.
    p->softwareRenderer_ =
        renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                     std::strstr(renderer, "SwiftShader"));

    p->scene_ = std::make_unique<SceneRenderer>(p->options_.assetDir, p->options_.cacheDir);
    p->target_ = std::make_unique<FrameTarget>();
    if (!p->scene_->Init()) {
        Log::Error("the renderer did not start");
        return nullptr;
    }
    return p;
}

bool DesktopPlatform::RegisterShader(std::string_view name, const char* worldFragment,
                                     const char* uiFragment) {
    glfwMakeContextCurrent(window_);
    return scene_->RegisterShader(std::string(name), worldFragment, uiFragment);
}

DesktopPlatform::~DesktopPlatform() {
    if (window_) {
        glfwMakeContextCurrent(window_);
        // GL objects go while their context still exists.
        scene_.reset();
        target_.reset();
        glfwDestroyWindow(window_);
        glfwTerminate();
    }
}

// The two sizes can differ on scaled displays: cursor positions come in window units, drawing uses
// framebuffer pixels, and WindowToScreen gets both.
void DesktopPlatform::UpdateMetrics() {
    glfwGetWindowSize(window_, &metrics_.windowWidth, &metrics_.windowHeight);
    glfwGetFramebufferSize(window_, &metrics_.framebufferWidth, &metrics_.framebufferHeight);
}

void DesktopPlatform::OnCursor(GLFWwindow* window, double x, double y) {
    DesktopPlatform* p = From(window);
    if (p->scripted_) return;
    p->pointer_.Move(WindowToScreen(x, y, p->metrics_));
}

void DesktopPlatform::OnButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    DesktopPlatform* p = From(window);
    if (p->scripted_ || button != GLFW_MOUSE_BUTTON_LEFT) return;
    // The press is where the cursor is now, even if no move event came first.
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    p->pointer_.Move(WindowToScreen(x, y, p->metrics_));
    p->pointer_.ButtonEvent(action == GLFW_PRESS);
}

// Key bits gather between two samples, so several repeats of one arrow before the next PollEvents
// count once. Space and Escape take GLFW_PRESS alone, so holding them acts once.
void DesktopPlatform::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    DesktopPlatform* p = From(window);
    if (p->scripted_ || action == GLFW_RELEASE) return;
    // Held arrows repeat at the system's rate, so the cursor runs across the board.
    switch (key) {
        case GLFW_KEY_LEFT:
            p->keys_ |= KeyBit(Key::Left);
            break;
        case GLFW_KEY_RIGHT:
            p->keys_ |= KeyBit(Key::Right);
            break;
        case GLFW_KEY_UP:
            p->keys_ |= KeyBit(Key::Up);
            break;
        case GLFW_KEY_DOWN:
            p->keys_ |= KeyBit(Key::Down);
            break;
        case GLFW_KEY_SPACE:
            if (action == GLFW_PRESS) p->keys_ |= KeyBit(Key::Space);
            break;
        case GLFW_KEY_ESCAPE:
            if (action == GLFW_PRESS) p->keys_ |= KeyBit(Key::Escape);
            break;
        default:
            break;
    }
}

// Queues a notice even when the state has not changed; the loop drops a repeated pause itself.
void DesktopPlatform::OnIconify(GLFWwindow* window, int iconified) {
    DesktopPlatform* p = From(window);
    p->iconified_ = iconified != 0;
    p->notices_.push_back({Notice::Pause, p->iconified_});
}

void DesktopPlatform::OnFocus(GLFWwindow* window, int focused) {
    DesktopPlatform* p = From(window);
    if (p->focused_ == (focused != 0)) return;
    p->focused_ = focused != 0;
    p->notices_.push_back({Notice::Focus, p->focused_});
}

// Does not look at scripted_, which mutes only the real mouse and keyboard.
void DesktopPlatform::InjectCursor(double windowX, double windowY) {
    pointer_.Move(WindowToScreen(windowX, windowY, metrics_));
}

void DesktopPlatform::InjectButton(bool pressed) {
    pointer_.ButtonEvent(pressed);
}

const std::vector<DesktopPlatform::Notice>& DesktopPlatform::TakeNotices() {
    // Callbacks that run while the caller walks the batch push into notices_, not into it. The
    // returned reference holds its content until the next call; the clear drops the batch handed
    // out before, which the swap has just put back.
    handedOut_.swap(notices_);
    notices_.clear();
    return handedOut_;
}

void DesktopPlatform::PumpEvents() {
    glfwPollEvents();
    UpdateMetrics();
}

void DesktopPlatform::WaitEvents(double seconds) {
    glfwWaitEventsTimeout(seconds);
    UpdateMetrics();
}

std::string DesktopPlatform::ClipboardText() {
    const char* text = glfwGetClipboardString(window_);
    // GLFW returns null when the clipboard holds no text.
    return text ? std::string(text) : std::string();
}

void DesktopPlatform::SetClipboardText(std::string_view text) {
    // GLFW wants a terminated string, which a string_view does not promise.
    glfwSetClipboardString(window_, std::string(text).c_str());
}

// Takes the keys out with the sample, so a press is reported to one sample and not again.
PointerSample DesktopPlatform::PollEvents() {
    PointerSample sample = pointer_.Sample();
    sample.keysDown = keys_;
    keys_ = 0;
    return sample;
}

void DesktopPlatform::ResetFrameTime() {
    frameTimeStarted_ = false;
}

// Measures from the previous call. The first call, or the first after ResetFrameTime, returns one
// fixed step instead, so a pause does not show up as one huge delta.
float DesktopPlatform::FrameDeltaTime() {
    auto now = std::chrono::steady_clock::now();
    float delta = FrameClock::kFixedStep;
    if (frameTimeStarted_) delta = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    frameTimeStarted_ = true;
    return delta;
}

Vector2 DesktopPlatform::ScreenSize() const {
    return {static_cast<float>(metrics_.framebufferWidth), static_cast<float>(metrics_.framebufferHeight)};
}

void DesktopPlatform::Render(World& world) {
    int samples = options_.samples;
    // A negative count picks the default. screenshotFrame_ is -1 until a screenshot is asked for
    // and at least 1 afterwards, so even a software renderer gets 4 samples once there is a
    // request.
    if (samples < 0) samples = softwareRenderer_ && screenshotFrame_ < 0 ? 0 : 4;
    scene_->RenderFrame(world, *target_, metrics_.framebufferWidth, metrics_.framebufferHeight, samples);
}

void DesktopPlatform::Present() {
    ++presented_;
    if (presented_ == screenshotFrame_ && !screenshotWritten_) {
        // Read from the off-screen target before the swap. With 130 frames presented and 100
        // before, the log names frame 30. A failed write quits as well, and the loop then returns
        // 1.
        target_->ReadPixels(pixels_);
        if (WritePng(screenshotPath_, target_->Width(), target_->Height(), pixels_)) {
            screenshotWritten_ = true;
            char line[600];
            std::snprintf(line, sizeof line, "screenshot of frame %lld (%dx%d) written to %s",
                          static_cast<long long>(presented_ - screenshotFramesBefore_), target_->Width(),
                          target_->Height(), screenshotPath_.c_str());
            Log::Info(line);
        } else {
            screenshotFailed_ = true;
        }
        quit_ = true;
    }
    glfwSwapBuffers(window_);
}

bool DesktopPlatform::QuitRequested() const {
    return quit_ || glfwWindowShouldClose(window_);
}

void DesktopPlatform::OpenUrl(std::string_view url) {
    Log::Info("open in a browser: " + std::string(url));
}

void DesktopPlatform::RequestScreenshot(std::string path, std::int64_t frame, std::int64_t framesBefore) {
    screenshotPath_ = std::move(path);
    // Present tests for equality, so the frame counts from the platform's first one and must still
    // lie ahead when this is called.
    screenshotFrame_ = frame < 1 ? 1 : frame;
    screenshotFramesBefore_ = framesBefore;
}

}  // namespace engine::desktop
