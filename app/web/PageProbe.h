#pragma once
// What the page's automated checks may ask the running game (exported to JavaScript as
// Module._quorbital_*): where a scenario target is on the page, a UI text, the state dump, and the
// last frame's cost. All of it only reads; nothing here changes the game.

#include "engine/core/Runtime.h"

namespace quorbital::web {

struct FrameFigures {
    double frameMs = 0;  // the last frame's own work (update and drawing), in milliseconds
    int drawCalls = 0;
    long long frames = 0;
    bool inGame = false;
};

// The runtime the probes read (null: they answer empty) and the figures they report.
void SetProbeRuntime(engine::Runtime* runtime);
FrameFigures& ProbeFigures();

}  // namespace quorbital::web
