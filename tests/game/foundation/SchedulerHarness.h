#pragma once
// A headless run with a scheduler on its persistent object, a frame time the test can set, and a
// log whose lines say when each call happened: "now" (inside the starting call), or the frame
// counted from the frame in which the test started its work, and whether the frame had already
// been drawn ("end": the end-of-frame point) or not ("mid": updates and timed waits).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/foundation/CoroutineUtils.h"

namespace game::test {

class TestPlatform final : public engine::Platform {
public:
    float delta = engine::FrameClock::kFixedStep;
    std::int64_t drawnFrames = 0;
    engine::PointerSample PollEvents() override { return {}; }
    float FrameDeltaTime() override { return delta; }
    engine::Vector2 ScreenSize() const override { return {1080, 1920}; }
    void Render(engine::World&) override { ++drawnFrames; }
    void OpenUrl(std::string_view) override {}
    void RequestQuit() override {}
};

// Runs an action from its per-frame update in one chosen frame.
struct AtFrame : engine::ComponentOf<AtFrame> {
    std::int64_t frame = 0;
    std::function<void()> action;
    void Update() override {
        if (GetRuntime().Clock().FrameCount() == frame && action) action();
    }
};

class SchedulerHarness {
public:
    explicit SchedulerHarness(float delta = engine::FrameClock::kFixedStep)
        : runtime(Desc(platform, delta)), s(CoroutineUtils::CreatePersistent(runtime.GetWorld())) {}

    // Runs start from a per-frame update of frame startFrame (after a few frames, so that the
    // frame time is a real one), then steps until frame startFrame + frames.
    void RunFromUpdate(const std::function<void()>& start, int frames) {
        auto* at = runtime.GetWorld().Create("driver")->AddComponent<AtFrame>();
        at->frame = startFrame;
        at->action = [this, start] {
            inCall = true;
            start();
            inCall = false;
        };
        while (runtime.Clock().FrameCount() < startFrame + frames) runtime.Step();
    }

    std::string Now() {
        if (inCall) return "now";
        std::int64_t frame = runtime.Clock().FrameCount();
        return "+" + std::to_string(frame - startFrame) + (platform->drawnFrames == frame ? " end" : " mid");
    }
    void Log(const std::string& what) { log.push_back(what + " " + Now()); }
    std::function<void()> Logger(const std::string& what) {
        return [this, what] { Log(what); };
    }
    std::function<void(int)> IndexLogger(const std::string& what) {
        return [this, what](int i) { Log(what + "(" + std::to_string(i) + ")"); };
    }

    TestPlatform* platform = nullptr;
    engine::Runtime runtime;
    CoroutineUtils& s;
    std::int64_t startFrame = 3;
    bool inCall = false;
    std::vector<std::string> log;

private:
    static engine::RuntimeDesc Desc(TestPlatform*& out, float delta) {
        auto p = std::make_unique<TestPlatform>();
        p->delta = delta;
        out = p.get();
        engine::RuntimeDesc desc;
        desc.platform = std::move(p);
        return desc;
    }
};

}  // namespace game::test
