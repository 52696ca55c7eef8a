#pragma once
// Game time. Headless runs use a fixed 1/60 s step; a window passes the real frame time, clamped
// so that a stall (a dragged window, a debugger) does not make timers jump.

#include <cstdint>

namespace engine {

class FrameClock {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr float kMaxDelta = 0.1f;

    void Advance(float realDelta) {
        if (realDelta < 0) realDelta = 0;
        if (realDelta > kMaxDelta) realDelta = kMaxDelta;
        deltaTime_ = realDelta;
        time_ += realDelta;
        ++frameCount_;
    }
    float DeltaTime() const { return deltaTime_; }
    // Seconds of game time since the runtime started.
    double Time() const { return time_; }
    // Frames advanced so far; the first frame is 1.
    std::int64_t FrameCount() const { return frameCount_; }

private:
    float deltaTime_ = 0;
    double time_ = 0;
    std::int64_t frameCount_ = 0;
};

}  // namespace engine
