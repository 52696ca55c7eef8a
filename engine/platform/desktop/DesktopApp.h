#pragma once
// Running the game in a window: the command-line options of the window, and the loop.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/desktop/DesktopPlatform.h"

namespace engine::desktop {

struct DesktopArgs {
    DesktopOptions window;
    std::string screenshotPath;        // --screenshot FILE.png
    std::int64_t screenshotFrame = 1;  // --at-frame N
};

struct LoopHooks {
    // Called before each frame's Step (a scenario script can move the pointer here).
    std::function<void(Runtime&, DesktopPlatform&)> beforeFrame;
    // Frames per second the loop holds itself to; the window's vsync is not relied on.
    double framesPerSecond = 60;
};

// Fills desc.platform with a window (and desc.audio with the sound device when none is given).
// Returns false, with one log line, when no window can be opened.
bool UseDesktop(RuntimeDesc& desc, const DesktopArgs& args);

// Runs frames until the window is closed, the process gets SIGTERM or SIGINT, or the screenshot
// is written; then sends the quit notice (which flushes the store). Returns the exit code: 0, or
// 1 when a requested screenshot could not be written.
int RunWindowedLoop(Runtime& runtime, const LoopHooks& hooks = {});

}  // namespace engine::desktop
