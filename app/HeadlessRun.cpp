#include "app/HeadlessRun.h"

#include <cstdio>

#include "engine/core/Runtime.h"

namespace quorbital {

int RunHeadless(const Options& options) {
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    engine::SceneObject* board = world.Create("model_game");
    world.Create("KeyboardSlots", board);
    int frames = options.frames >= 0 ? options.frames : 60;
    runtime.StepFrames(frames);
    std::printf("Quorbital headless run: %lld frames, %.2f s of game time, %zu objects\n",
                static_cast<long long>(runtime.Clock().FrameCount()), runtime.Clock().Time(), world.ObjectCount());
    return 0;
}

}  // namespace quorbital
