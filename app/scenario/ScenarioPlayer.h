#pragma once
// Plays a parsed script against a headless runtime, frame by frame: pointer commands become
// pointer samples on the headless platform, calls and ad answers go to the host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/scenario/Script.h"
#include "engine/core/Runtime.h"

namespace quorbital {

// What the game offers a script.
class ScenarioHost {
public:
    virtual ~ScenarioHost() = default;
    // Screen point (pixels, origin bottom left) of a target; false with a reason when it has none.
    virtual bool ResolveTarget(const Target& target, engine::Vector2& screenPoint, std::string& why) = 0;
    virtual bool Call(const std::string& verb, std::string& why) = 0;
    virtual bool Ad(const std::string& word, std::string& why) = 0;
    // "TITLE|BODY" or "token"; a host without push messaging refuses.
    virtual bool Push(const std::string& /*text*/, std::string& why) {
        why = "push messages are not available here";
        return false;
    }
    // "down" or "up" for the embedded backend server.
    virtual bool Backend(const std::string& word, std::string& why) {
        why = "no backend server to switch (" + word + ")";
        return false;
    }
};

// Where a script's pointer goes: the headless platform, or a window's scripted pointer.
class ScriptedPointer {
public:
    virtual ~ScriptedPointer() = default;
    virtual void SetPressed(bool pressed) = 0;
    // Screen pixels, origin bottom left.
    virtual void SetPosition(engine::Vector2 screenPoint) = 0;
    // A key press that the coming frame sees.
    virtual void PressKey(engine::Key key) = 0;
};

class HeadlessPointer final : public ScriptedPointer {
public:
    explicit HeadlessPointer(engine::HeadlessPlatform& platform) : platform_(platform) {}
    void SetPressed(bool pressed) override { platform_.SetPressed(pressed); }
    void SetPosition(engine::Vector2 p) override { platform_.SetPointerPosition(p); }
    void PressKey(engine::Key key) override { platform_.PressKey(key); }

private:
    engine::HeadlessPlatform& platform_;
};

class ScenarioPlayer {
public:
    // Pointer timings of the compound commands.
    static constexpr int kDragHoldFrames = 20;
    static constexpr int kDragMoveFrames = 10;
    static constexpr int kDragSettleFrames = 10;

    ScenarioPlayer(engine::Runtime& runtime, engine::HeadlessPlatform& platform, ScenarioHost& host,
                   const Script& script);
    // A player whose frames are stepped by someone else (a window's loop): call BeforeFrame
    // before every frame and nothing else.
    ScenarioPlayer(engine::Runtime& runtime, ScriptedPointer& pointer, ScenarioHost& host,
                   const Script& script);

    // Plays until the script ends (false with error set when a target or call fails).
    bool PlayAll(std::string& error);
    // Plays one frame of the script (none once only frameless commands were left).
    bool StepFrame(std::string& error);
    // Sets the pointer for the coming frame, finishing the previous frame's command stretch first.
    bool BeforeFrame(std::string& error);
    // Runs before every frame the player steps itself (the headless runner waits for the network here).
    std::function<void()> beforeStep;
    bool Finished() const { return next_ >= script_.commands.size() && pending_ == Pending::None; }
    std::int64_t FramesPlayed() const { return frames_; }

private:
    enum class Pending { None, Wait, TapRelease, DragHold, DragMove, DragRelease, DragSettle };
    bool Begin(const Command& cmd, std::string& error);
    bool Resolve(const Target& t, int line, engine::Vector2& out, std::string& error);
    // Starts commands until one needs a frame; false when none is left to play.
    bool Prepare(std::string& error, bool& needsFrame);
    // After a frame: counts it against the current stretch and sets up the next one.
    void Finish();

    engine::Runtime& runtime_;
    std::optional<HeadlessPointer> headlessPointer_;  // the pointer of a headless player
    ScriptedPointer& pointer_;
    bool framePending_ = false;
    ScenarioHost& host_;
    const Script& script_;
    std::size_t next_ = 0;
    std::int64_t frames_ = 0;
    Pending pending_ = Pending::None;
    int left_ = 0;
    engine::Vector2 from_{}, to_{};
};

}  // namespace quorbital
