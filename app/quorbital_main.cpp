// The game program. For now: a short headless demo of the engine.
#include <cstdio>

#include "engine/core/Runtime.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    engine::SceneObject* board = world.Create("model_game");
    world.Create("KeyboardSlots", board);
    runtime.StepFrames(60);
    std::printf("Quorbital headless demo: %lld frames, %.2f s of game time, %zu objects\n",
                static_cast<long long>(runtime.Clock().FrameCount()), runtime.Clock().Time(), world.ObjectCount());
    return 0;
}
