#pragma once

#include <string>

#include "app/Options.h"
#include "engine/core/Runtime.h"

namespace quorbital {

// Runs the game without a window at a fixed 1/60 s: replays the script if given, dumps the state
// if asked, and prints a short account of what happened. Returns the process exit code.
int RunHeadless(const Options& options);

// The board as text, the way the window shows it: the top row first, column 0 on the right (the
// inlet's side), a block's value on its base cell, '#' on the cells it also covers, '.' for an
// open cell and a blank for a locked one; then the waiting slots, the earning blocks and the
// multiplier.
std::string BoardPicture();

// Headless frames take no real time, the backend's answers do: before a frame, waits (up to 50 ms)
// until a backend request on its way is answered, so that an answer lands in the frame after its
// request whatever the machine's load, and runs repeat frame for frame. A backend that does not
// answer costs 50 ms a frame and nothing else. Does nothing with the scripted HTTP client.
void WaitForBackend(engine::Runtime& runtime);

}  // namespace quorbital
