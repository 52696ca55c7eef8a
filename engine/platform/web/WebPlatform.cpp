/*
 * Runs the engine on a browser canvas. Create() opens the WebGL context, registers the event
 * callbacks and starts the renderer, or gives null. The callbacks do little themselves: they leave
 * pointer state, key bits and notices in members, which PollEvents() and TakeNotices() later hand
 * to the game. The first-gesture and hide callbacks are the exceptions and run inside the
 * browser's event. PollEvents() also refreshes metrics_, which ToScreen(), ScreenSize() and
 * Render() read, so it belongs before Render() in a frame.
 */
#include "engine/platform/web/WebPlatform.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string_view>

#include "engine/core/FrameClock.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/desktop/FrameTarget.h"
#include "engine/platform/desktop/SceneRenderer.h"

namespace engine::web {

namespace {

// The canvas's place on the page in CSS pixels: pointer events come in page coordinates.
// clang-format off (JavaScript)
EM_JS(void, QuorbitalCanvasRect, (const char* selector, double* out), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var r = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0, width : 1, height : 1};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});
// clang-format on

// Browsers name their real GL renderer only through this extension; a software one (SwiftShader
// in a headless browser, llvmpipe) makes multisampling cost more than it gives.
// clang-format off (JavaScript)
EM_JS(int, QuorbitalSoftwareRenderer, (), {
    if (typeof GLctx == "undefined" || !GLctx) return 0;
    var info = GLctx.getExtension("WEBGL_debug_renderer_info");
    var name = info ? String(GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    name = name.toLowerCase();
    var software = [ "swiftshader", "llvmpipe", "softpipe" ];
    for (var i = 0; i < software.length; i++) {
        // A match anywhere in the name counts. The name was lowercased above, so entries in the
        // list must be lower case too. Without the extension the name is empty, nothing matches,
        // and the renderer is taken for hardware.
        if (name.indexOf(software[i]) >= 0) return 1;
    }
    return 0;
});

// With noopener the new page gets no window.opener handle back to the game's page.
EM_JS(void, QuorbitalOpenUrl, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// clang-format on

}  // namespace

std::unique_ptr<WebPlatform> WebPlatform::Create(const WebOptions& options) {
    std::unique_ptr<WebPlatform> p(new WebPlatform());
    p->options_ = options;
    // Points into the platform's own copy of the options, so it stays valid for the calls below
    // while that string is unchanged.
    const char* canvas = p->options_.canvas.c_str();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The frame is drawn off screen (with its own depth and multisampling) and copied to the page,
    // whose buffer therefore needs neither; an opaque page buffer composites cheaper.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    // Valid handles are positive; zero and the negative error codes both mean that no context was
    // made.
    if (context <= 0) {
        Log::Error("no WebGL 2 context on the page's canvas");
        return nullptr;
    }
    p->context_ = context;
    // The context must be current before the renderer query and glGetString below, as both ask the
    // current context.
    emscripten_webgl_make_context_current(context);
    p->UpdateMetrics();
    p->softwareRenderer_ = QuorbitalSoftwareRenderer() != 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    char line[256];
    std::snprintf(line, sizeof line, "canvas %dx%d, %s%s", p->metrics_.framebufferWidth,
                  p->metrics_.framebufferHeight, version ? version : "?",
                  p->softwareRenderer_ ? " (software renderer)" : "");
    Log::Info(line);

    // The callbacks keep this raw address. Moving the unique_ptr to the caller does not move the
    // object, and the destructor unregisters them before the address dies.
    void* self = p.get();
    // Presses are heard on the canvas alone, so clicks elsewhere on the page do not start a drag.
    emscripten_set_mousedown_callback(canvas, self, EM_TRUE, &WebPlatform::OnMouse);
    // Moves and the release are followed on the whole window: a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebPlatform::OnMouse);
    // A touch stays with the element it began on, so the canvas sees all of its moves.
    auto touch = &WebPlatform::OnTouch;
    emscripten_set_touchstart_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchmove_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchend_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, touch);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, &WebPlatform::OnVisibility);
    auto focus = &WebPlatform::OnFocus;
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, focus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, focus);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &WebPlatform::OnKey);
    // The visibility callback reports changes only, so the starting state is read here; a page
    // opened in a background tab starts out hidden.
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        p->hidden_ = visibility.hidden != 0;

    // The font atlas is baked here, in the browser: the page has no cache folder to keep it in.
    p->scene_ = std::make_unique<desktop::SceneRenderer>(p->options_.assetDir, std::string());
    p->target_ = std::make_unique<desktop::FrameTarget>();
    // On failure p goes out of scope, and its destructor takes the callbacks off again and
    // destroys the context.
    if (!p->scene_->Init()) {
        Log::Error("the renderer did not start");
        return nullptr;
    }
    return p;
}

// Registering a null callback removes the earlier one. Targets must match those in Create(), or a
// handler would stay behind with a dangling pointer.
WebPlatform::~WebPlatform() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    if (context_ > 0) {
        // The renderer and frame target are released by hand, with their context current. Left to
        // the automatic member destruction after this body, they would go after the context was
        // destroyed.
        emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
        scene_.reset();
        target_.reset();
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    }
}

bool WebPlatform::RegisterShader(std::string_view name, const char* worldFragment, const char* uiFragment) {
    return scene_->RegisterShader(std::string(name), worldFragment, uiFragment);
}

// Keeps two sizes: the window size is the canvas's place on the page in CSS pixels, the
// framebuffer size its drawing buffer in real pixels. They may differ, for instance 800 against
// 1600 on a dense display. Neither falls below 1, so a collapsed or absent canvas gives no zero
// sizes.
void WebPlatform::UpdateMetrics() {
    double rect[4] = {0, 0, 1, 1};
    QuorbitalCanvasRect(options_.canvas.c_str(), rect);
    int width = 1, height = 1;
    emscripten_get_canvas_element_size(options_.canvas.c_str(), &width, &height);
    // Adding 0.5 before the cut rounds to the nearest pixel: 640.6 gives 641, 640.4 gives 640.
    metrics_.windowWidth = rect[2] >= 1 ? static_cast<int>(rect[2] + 0.5) : 1;
    metrics_.windowHeight = rect[3] >= 1 ? static_cast<int>(rect[3] + 0.5) : 1;
    metrics_.framebufferWidth = width > 0 ? width : 1;
    metrics_.framebufferHeight = height > 0 ? height : 1;
}

// The rectangle is read anew for each event because scrolling or layout may have moved the canvas.
// With its left edge at 100, clientX 150 becomes 50 before the conversion to engine pixels, which
// uses the sizes from the last UpdateMetrics().
Vector2 WebPlatform::ToScreen(double clientX, double clientY) const {
    double rect[4] = {0, 0, 1, 1};
    QuorbitalCanvasRect(options_.canvas.c_str(), rect);
    return desktop::WindowToScreen(clientX - rect[0], clientY - rect[1], metrics_);
}

// Runs the stored callback at most once, and inside the browser's event handler, where actions
// that need a user's gesture are allowed.
void WebPlatform::Gesture() {
    if (!firstGesture_) return;
    std::function<void()> callback = std::move(firstGesture_);
    // Cleared before the call, since a moved-from std::function has no guaranteed state; the
    // callback may also store a new one without it being wiped afterwards.
    firstGesture_ = nullptr;
    callback();
}

int WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    Vector2 at = p->ToScreen(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Button 0 is the main one; the others are left to the browser, such as for its
            // context menu.
            if (e->button != 0) return EM_FALSE;
            p->Gesture();
            p->pointer_.MouseDown(at);
            return EM_TRUE;  // no text selection or drag of the canvas
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // Letting go of another button during a drag must not end it. A release whose press
            // was not on the canvas is dropped by MouseUp().
            if (e->button == 0) p->pointer_.MouseUp(at);
            return EM_FALSE;
        default:
            p->pointer_.MouseMove(at);
            return EM_FALSE;
    }
}

int WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    p->touches_.clear();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the fingers still down as well as those it is about. If two are down and
        // one moves, the list may hold both, but just the moved one is passed on.
        if (!t.isChanged) continue;
        p->touches_.push_back(
            {t.identifier, p->ToScreen(static_cast<double>(t.clientX), static_cast<double>(t.clientY))});
    }
    const SinglePointer::Touch* changed = p->touches_.data();
    const int count = static_cast<int>(p->touches_.size());
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            p->Gesture();
            p->pointer_.TouchStart(changed, count);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            p->pointer_.TouchMove(changed, count);
            break;
        // Lifted and cancelled touches both end the drag, so a touch taken away by the system does
        // not leave the pointer pressed.
        default:
            p->pointer_.TouchEnd(changed, count);
            break;
    }
    // Taken by the game: no scrolling, zooming, or mouse events made up from the touch.
    return EM_TRUE;
}

int WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    const bool hidden = e->hidden != 0;
    if (hidden != p->hidden_) {
        p->hidden_ = hidden;
        // Called at once and not left to the notice: browsers hold back animation frames for a
        // hidden page, so a notice might wait until the page shows again.
        if (hidden && p->hide_) p->hide_();
        p->notices_.push_back({Notice::Pause, hidden});
    }
    return EM_FALSE;
}

int WebPlatform::OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    const bool focused = type == EMSCRIPTEN_EVENT_FOCUS;
    // Repeated events with the same state are dropped, so each focus notice marks a real change.
    if (focused != p->focused_) {
        p->focused_ = focused;
        p->notices_.push_back({Notice::Focus, focused});
    }
    return EM_FALSE;
}

int WebPlatform::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    // By the key's place on the keyboard, whatever its layout. Held arrows repeat at the system's
    // rate, so the cursor runs across the board; space and Escape count once a press.
    const std::string_view code = e->code;
    const bool repeat = e->repeat != 0;
    KeySet key = 0;
    if (code == "ArrowLeft")
        key = KeyBit(Key::Left);
    else if (code == "ArrowRight")
        key = KeyBit(Key::Right);
    else if (code == "ArrowUp")
        key = KeyBit(Key::Up);
    else if (code == "ArrowDown")
        key = KeyBit(Key::Down);
    else if (code == "Space")
        key = repeat ? 0 : KeyBit(Key::Space);
    else if (code == "Escape")
        key = repeat ? 0 : KeyBit(Key::Escape);
    else
        return EM_FALSE;  // the browser's own keys stay the browser's
    // Bits gather until PollEvents() takes them, so a short press between frames is kept, while
    // two presses of one key in that time count as one. A repeated space adds 0 here but is still
    // taken from the page.
    p->keys_ |= key;
    return EM_TRUE;  // no scrolling of the page by arrows or space
}

// The two lists trade places, so their memory is reused and a notice arriving while the caller
// reads goes into the other list. The returned reference holds this batch, in order of arrival,
// until the next call.
const std::vector<WebPlatform::Notice>& WebPlatform::TakeNotices() {
    handedOut_.swap(notices_);
    notices_.clear();
    return handedOut_;
}

// Meant for one call a frame: it empties the gathered keys, so a second call would report none of
// them.
PointerSample WebPlatform::PollEvents() {
    UpdateMetrics();
    PointerSample sample = pointer_.Sample();
    sample.keysDown = keys_;
    keys_ = 0;
    return sample;
}

float WebPlatform::FrameDeltaTime() {
    const double now = emscripten_get_now();
    // The first call has no earlier time to compare with and reports one fixed step.
    float delta = FrameClock::kFixedStep;
    // The browser's clock counts milliseconds: 20 ms between calls gives 0.02 s. Time is measured
    // from the previous call, so calling twice in a frame would split its time.
    if (frameTimeStarted_) delta = static_cast<float>((now - lastFrame_) / 1000.0);
    lastFrame_ = now;
    frameTimeStarted_ = true;
    return delta;
}

Vector2 WebPlatform::ScreenSize() const {
    return {static_cast<float>(metrics_.framebufferWidth), static_cast<float>(metrics_.framebufferHeight)};
}

void WebPlatform::Render(World& world) {
    int samples = options_.samples;
    // A negative setting means automatic: no multisampling on a software renderer, 4 samples
    // otherwise. Zero or more is used as given.
    if (samples < 0) samples = softwareRenderer_ ? 0 : 4;
    scene_->RenderFrame(world, *target_, metrics_.framebufferWidth, metrics_.framebufferHeight, samples);
    const desktop::SceneStats& stats = scene_->Stats();
    lastDrawCalls_ = stats.worldDrawCalls + stats.worldTextDrawCalls + stats.uiDrawCalls + 1;
}

void WebPlatform::Present() {
    // The browser shows the canvas when the frame's callback returns.
}

void WebPlatform::OpenUrl(std::string_view url) {
    // A string_view need not end in a zero byte, which UTF8ToString looks for; the temporary copy
    // adds one and lives until the call returns.
    QuorbitalOpenUrl(std::string(url).c_str());
}

}  // namespace engine::web
