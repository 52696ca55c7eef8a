#pragma once

#include "app/Options.h"

namespace quorbital {

// Runs the game in a window until it is closed and returns the exit code. Returns -1, after one
// line saying why, when there is no window to be had (no display, or a build without the desktop
// back end); the caller then runs headless.
int RunWindowedIfPossible(const Options& options);

}  // namespace quorbital
