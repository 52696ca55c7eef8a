#pragma once
// Where a run's frames stand: the frame count at which the game scene became the active scene
// (0 when the run opened it at once, -1 while the boot scene still runs). Scripts and the state
// dump count frames from there, so a script's timing does not depend on how long the login took.

#include <cstdint>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/resources/SceneManager.h"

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

    // Notes the frame at which the game scene first arrives; the runtime must hold a SessionFrames.
    static void WatchGameScene(engine::Runtime& runtime) {
        engine::Runtime* watched = &runtime;
        runtime.Scenes().AddSceneLoadedListener([watched](const std::string& scene) {
            SessionFrames& frames = watched->Get<SessionFrames>();
            if (scene == "Game" && frames.gameSceneSince < 0)
                frames.gameSceneSince = watched->Clock().FrameCount();
        });
    }
};

}  // namespace quorbital
