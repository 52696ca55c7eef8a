/*
 * Headless frame time is constant, whatever the real clock does.
 */
#include "engine/core/Platform.h"

#include "engine/core/FrameClock.h"

namespace engine {

float HeadlessPlatform::FrameDeltaTime() {
    // About 0.0167, under kMaxDelta (0.1), so Advance never clamps it.
    return FrameClock::kFixedStep;
}

}  // namespace engine
