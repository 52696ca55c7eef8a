#include "app/web/PageProbe.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/Script.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace quorbital::web {

namespace {

engine::Runtime* gRuntime = nullptr;
FrameFigures gFigures;
std::string gAnswer;  // the last text handed to JavaScript; valid until the next call

const char* Answer(std::string text) {
    gAnswer = std::move(text);
    return gAnswer.c_str();
}

}  // namespace

void SetProbeRuntime(engine::Runtime* runtime) {
    gRuntime = runtime;
}

FrameFigures& ProbeFigures() {
    return gFigures;
}

}  // namespace quorbital::web

using quorbital::web::gFigures;

extern "C" {

// A scenario target ("ui Main/…", "cell 0 0", "slot 1") as engine screen pixels "X Y" (origin at the
// bottom left of the canvas's drawing buffer), or "error: …".
EMSCRIPTEN_KEEPALIVE const char* quorbital_locate(const char* target) {
    using namespace quorbital;
    if (!web::gRuntime) return web::Answer("error: the game has not started");
    std::string error;
    std::optional<Script> script = ParseScript(std::string("tap ") + target + "\n", "target", error);
    if (!script || script->commands.empty()) return web::Answer("error: " + error);
    GameScenarioHost host(*web::gRuntime);
    engine::Vector2 point{};
    if (!host.ResolveTarget(script->commands.front().target, point, error))
        return web::Answer("error: " + error);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", point.x, point.y);
    return web::Answer(text);
}

// The text of the Text component on a UI object (paths below a canvas, as for "ui" targets).
EMSCRIPTEN_KEEPALIVE const char* quorbital_ui_text(const char* path) {
    if (!quorbital::web::gRuntime) return quorbital::web::Answer("");
    for (engine::SceneObject* root : quorbital::web::gRuntime->GetWorld().Roots()) {
        if (!root->GetComponent<engine::Canvas>()) continue;
        if (engine::SceneObject* found = root->Find(path)) {
            if (auto* text = found->GetComponent<engine::Text>()) return quorbital::web::Answer(text->text);
        }
    }
    return quorbital::web::Answer("");
}

EMSCRIPTEN_KEEPALIVE const char* quorbital_dump() {
    if (!quorbital::web::gRuntime) return quorbital::web::Answer("");
    return quorbital::web::Answer(quorbital::DumpState(*quorbital::web::gRuntime));
}

EMSCRIPTEN_KEEPALIVE double quorbital_frame_ms() {
    return gFigures.frameMs;
}
EMSCRIPTEN_KEEPALIVE int quorbital_draw_calls() {
    return gFigures.drawCalls;
}
EMSCRIPTEN_KEEPALIVE double quorbital_frames() {
    return static_cast<double>(gFigures.frames);
}
EMSCRIPTEN_KEEPALIVE int quorbital_in_game() {
    return gFigures.inGame ? 1 : 0;
}
}
