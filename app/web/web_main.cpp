// The game in a browser page (app/web/index.html loads it). The page's frame callback runs one game
// frame each time the browser draws (emscripten_set_main_loop: no loop of our own blocks the page).
// A hidden page pauses the game as a minimised window does; the first press or touch starts sound.
// The page loads the game only in the tab that holds the saved game (index.html); when another tab
// takes the game over, this one lets go: it saves as a closing game does, stops and writes no more.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/web/HeldPreferenceStore.h"
#include "app/web/PageProbe.h"
#include "app/web/WebSession.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/FetchHttpClient.h"
#include "engine/platform/web/GestureAudioDevice.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/store/IndexedDbPreferenceStore.h"
#include "game/core/GameZone.h"

namespace {

// The game's log lines go to the browser console at their own level.
// clang-format off (JavaScript)
EM_JS(void, QuorbitalLog, (int level, const char* text), {
    var line = UTF8ToString(text);
    var name = level == 2 ? "error" : level == 1 ? "warning" : "info";
    if (Module.log)
        Module.log(name, line);
    else
        (level == 2 ? console.error : level == 1 ? console.warn : console.log)(line);
});

EM_JS(char*, QuorbitalOrigin, (), {
    var origin = window.location.origin;
    var size = lengthBytesUTF8(origin) + 1;
    var out = _malloc(size);
    stringToUTF8(origin, out, size);
    return out;
});

EM_JS(void, QuorbitalStarted, (), {
    if (Module.started) Module.started();
});

// prefers-reduced-motion now, and every change of it later, handed to the game.
EM_JS(int, QuorbitalWatchReducedMotion, (), {
    if (!window.matchMedia) return 0;
    var query = window.matchMedia("(prefers-reduced-motion: reduce)");
    var changed = function(e) {
        Module._quorbital_system_reduced_motion(e.matches ? 1 : 0);
    };
    if (query.addEventListener) query.addEventListener("change", changed);
    return query.matches ? 1 : 0;
});

// Whether this tab still holds the saved game: it may have let go while the game was downloading.
EM_JS(int, QuorbitalHoldsSave, (), { return !Module.holdsSave || Module.holdsSave() ? 1 : 0; });

EM_JS(void, QuorbitalFailed, (const char* text), {
    if (Module.onAbort) Module.onAbort(UTF8ToString(text));
});
// clang-format on

struct PageGame {
    engine::web::WebPlatform* platform = nullptr;
    // Until the store has loaded, the session's parts wait here and no frame runs.
    quorbital::web::WebSessionDesc pending;
    std::function<bool()> storeLoaded;
    quorbital::web::HeldPreferenceStore* held = nullptr;  // the runtime's store
    std::unique_ptr<quorbital::web::WebSession> session;
    bool paused = false;
    bool announced = false;
    bool letGo = false;  // another tab holds the saved game now: no frames, no writes
};

PageGame* gGame = nullptr;

// Starts the session once the store has its saved values; false while it still loads.
bool StartWhenLoaded(PageGame& game) {
    if (game.session) return true;
    if (game.storeLoaded && !game.storeLoaded()) return false;
    game.session = std::make_unique<quorbital::web::WebSession>(std::move(game.pending));
    std::string error;
    if (!game.session->Start(error)) {
        engine::Log::Error("cannot start the game: " + error);
        QuorbitalFailed(error.c_str());
        emscripten_cancel_main_loop();
        return false;
    }
    quorbital::web::SetProbeRuntime(&game.session->GetRuntime());
    // The system's wish for less motion holds until the player chooses in the settings.
    game::GameZone::ApplySystemReduceMotion(QuorbitalWatchReducedMotion() != 0);
    return true;
}

// The game's pause notice, once per pause; the Pause notice that follows in the frame is then
// already done.
void PauseNow(PageGame& game) {
    if (!game.session || game.letGo || game.paused) return;
    game.paused = true;
    game.session->GetRuntime().NotifyPause(true);
}

void Frame() {
    PageGame& game = *gGame;
    if (game.letGo || !StartWhenLoaded(game)) return;
    engine::Runtime& runtime = game.session->GetRuntime();
    for (const engine::web::WebPlatform::Notice& n : game.platform->TakeNotices()) {
        if (n.kind == engine::web::WebPlatform::Notice::Pause) {
            if (n.value == game.paused) continue;
            game.paused = n.value;
            runtime.NotifyPause(game.paused);
            // Time spent hidden is not game time: the game counts it as time away on its return.
            if (!game.paused) game.platform->ResetFrameTime();
        } else {
            runtime.NotifyFocus(n.value);
        }
    }
    if (game.paused) return;
    const double start = emscripten_get_now();
    runtime.Step();
    quorbital::web::FrameFigures& figures = quorbital::web::ProbeFigures();
    figures.frameMs = emscripten_get_now() - start;
    figures.drawCalls = game.platform->LastDrawCalls();
    ++figures.frames;
    figures.inGame = game.session->InGameScene();
    if (!game.announced) {
        game.announced = true;
        QuorbitalStarted();
    }
    if (game.platform->QuitRequested()) {
        runtime.NotifyQuit();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void quorbital_system_reduced_motion(int reduce) {
    if (gGame && gGame->session && !gGame->letGo) game::GameZone::ApplySystemReduceMotion(reduce != 0);
}

// The page hands the saved game to another tab: the game saves what a closing game saves (the pause
// notice when it is not paused already, then the quit notice), falls silent and stops; from here on
// no write reaches the store. Called between frames, so no write group is open. The page releases the
// save only after this returns, when every write of this tab is already sent to the database, which
// keeps them in order before the other tab's load.
extern "C" EMSCRIPTEN_KEEPALIVE void quorbital_let_go() {
    if (!gGame || gGame->letGo) return;
    PageGame& game = *gGame;
    if (game.session) {
        engine::Runtime& runtime = game.session->GetRuntime();
        PauseNow(game);
        runtime.NotifyQuit();
        runtime.Audio().StopAll();
    }
    game.letGo = true;
    if (game.held) game.held->LetGo();
    emscripten_cancel_main_loop();
    engine::Log::Info("the game is open in another tab: this tab has stopped and writes nothing");
}

int main() {
    engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
        std::string text(line);
        QuorbitalLog(static_cast<int>(level), text.c_str());
    });
    // Let go before the game even ran: the store is not opened at all.
    if (!QuorbitalHoldsSave()) return 0;

    auto game = std::make_unique<PageGame>();
    std::unique_ptr<engine::web::WebPlatform> platform = engine::web::WebPlatform::Create({});
    if (!platform) {
        QuorbitalFailed("no WebGL 2 drawing on this page");
        return 1;
    }
    auto audio = std::make_unique<engine::web::GestureAudioDevice>("/assets");
    game->platform = platform.get();
    platform->OnFirstGesture([audio = audio.get()] { audio->Start(); });
    // The pause notice as the page is hidden, not at the next frame (a hidden page has none, and a
    // closing tab is hidden first): the game saves what it saves on pausing while it still can.
    platform->OnHide([] { PauseNow(*gGame); });

    char* origin = QuorbitalOrigin();
    quorbital::web::WebSessionDesc& desc = game->pending;
    desc.backendUrl = origin ? origin : "";
    std::free(origin);
    desc.runtime.platform = std::move(platform);
    desc.runtime.audio = std::move(audio);
    // The saved game is in the page's IndexedDB; the session starts once it has loaded.
    auto store = std::make_unique<engine::IndexedDbPreferenceStore>();
    game->storeLoaded = [store = store.get()] { return store->IsLoaded(); };
    auto held = std::make_unique<quorbital::web::HeldPreferenceStore>(std::move(store));
    game->held = held.get();
    desc.runtime.store = std::move(held);
    desc.runtime.http = std::make_unique<engine::FetchHttpClient>();
    desc.runtime.assetDir = "/assets";
    // The game lives as long as the page: nothing below main's return ends it.
    gGame = game.release();
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
