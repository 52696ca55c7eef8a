#pragma once

#include "app/Options.h"

namespace quorbital {

// Runs the game without a window at a fixed 1/60 s: replays the script if given, dumps the state
// if asked, and prints a short account of what happened. Returns the process exit code.
int RunHeadless(const Options& options);

}  // namespace quorbital
