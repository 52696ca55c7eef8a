#pragma once
// Where a run's frames stand: the frame count at which the game scene became the active scene
// (0 when the run opened it at once, -1 while the boot scene still runs). Scripts and the state
// dump count frames from there, so a script's timing does not depend on how long the login took.

#include <cstdint>

#include "engine/core/Runtime.h"

namespace quorbital {

struct SessionFrames {
    std::int64_t gameSceneSince = -1;

    // Frames of the game scene so far: 0 before it arrived.
    static std::int64_t GameFrame(engine::Runtime& runtime) {
        const SessionFrames* frames = runtime.Find<SessionFrames>();
        if (!frames) return runtime.Clock().FrameCount();
        if (frames->gameSceneSince < 0) return 0;
        return runtime.Clock().FrameCount() - frames->gameSceneSince;
    }
};

}  // namespace quorbital
