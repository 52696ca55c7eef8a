/*
 * Runs the commands of a script as a small state machine driven by frames. Prepare starts commands
 * until one needs a frame, the frame is stepped, and Finish counts it against left_ and moves
 * pending_ to the next stretch. StepFrame does all of this itself, while BeforeFrame leaves the
 * stepping to its caller and settles the previous frame at the start of the next call. The
 * runtime, host and script are held by reference and must outlive the player.
 */
#include "app/scenario/ScenarioPlayer.h"

namespace quorbital {

// headlessPointer_ is declared before pointer_, so it already exists when pointer_ is bound to it;
// swapping the two members would break this.
ScenarioPlayer::ScenarioPlayer(engine::Runtime& runtime, engine::HeadlessPlatform& platform,
                               ScenarioHost& host, const Script& script)
    : runtime_(runtime),
      headlessPointer_(std::in_place, platform),
      pointer_(*headlessPointer_),
      host_(host),
      script_(script) {}

ScenarioPlayer::ScenarioPlayer(engine::Runtime& runtime, ScriptedPointer& pointer, ScenarioHost& host,
                               const Script& script)
    : runtime_(runtime), pointer_(pointer), host_(host), script_(script) {}

bool ScenarioPlayer::Resolve(const Target& t, int line, engine::Vector2& out, std::string& error) {
    std::string why;
    if (host_.ResolveTarget(t, out, why)) return true;
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Starts a command. Commands that take no frame (call, ad) finish here.
bool ScenarioPlayer::Begin(const Command& cmd, std::string& error) {
    engine::Vector2 p;
    std::string why;
    switch (cmd.kind) {
        case Command::Kind::Wait:
            // A wait of 0 leaves pending_ at None, so the next command starts before the same
            // frame.
            pending_ = cmd.frames > 0 ? Pending::Wait : Pending::None;
            left_ = cmd.frames;
            return true;
        case Command::Kind::Press:
        case Command::Kind::Move:
        case Command::Kind::Tap:
            if (!Resolve(cmd.target, cmd.line, p, error)) return false;
            pointer_.SetPosition(p);
            if (cmd.kind != Command::Kind::Move) pointer_.SetPressed(true);
            // A tap lasts two frames: one with the pointer down, then Finish lets go and a
            // one-frame Wait shows the release to the game.
            pending_ = cmd.kind == Command::Kind::Tap ? Pending::TapRelease : Pending::Wait;
            left_ = 1;
            return true;
        case Command::Kind::Release:
            pointer_.SetPressed(false);
            pending_ = Pending::Wait;
            left_ = 1;
            return true;
        case Command::Kind::Drag:
            // Both ends are resolved before the pointer goes down, so a bad target fails without a
            // press. The destination stays fixed even if its object moves during the drag.
            if (!Resolve(cmd.target, cmd.line, from_, error) || !Resolve(cmd.target2, cmd.line, to_, error))
                return false;
            pointer_.SetPosition(from_);
            pointer_.SetPressed(true);
            pending_ = Pending::DragHold;
            // A full drag takes 42 frames: 21 held at the start, 10 moving, 1 after the release
            // and 10 to settle.
            left_ = 1 + kDragHoldFrames;
            return true;
        case Command::Kind::Call:
            if (host_.Call(cmd.value, why)) return true;
            error = "line " + std::to_string(cmd.line) + ": call " + cmd.value + ": " + why;
            return false;
        case Command::Kind::Ad:
            if (host_.Ad(cmd.value, why)) return true;
            error = "line " + std::to_string(cmd.line) + ": ad " + cmd.value + ": " + why;
            return false;
        case Command::Kind::Push:
            if (host_.Push(cmd.value, why)) return true;
            error = "line " + std::to_string(cmd.line) + ": push " + cmd.value + ": " + why;
            return false;
        case Command::Kind::Backend:
            if (host_.Backend(cmd.value, why)) return true;
            error = "line " + std::to_string(cmd.line) + ": backend " + cmd.value + ": " + why;
            return false;
        case Command::Kind::Key:
            // ParseLine checked the name against this same table, so a parsed key command finds
            // its entry.
            for (const auto& [name, key] : KeyNames())
                if (name == cmd.value) pointer_.PressKey(key);
            pending_ = Pending::Wait;
            left_ = 1;
            return true;
        case Command::Kind::Pref:
            return true;
    }
    return true;
}

bool ScenarioPlayer::Prepare(std::string& error, bool& needsFrame) {
    // Frameless commands keep pending_ at None, so several can run before one frame. next_ moves
    // on before Begin, so a failed command is not started again.
    while (pending_ == Pending::None && next_ < script_.commands.size())
        if (!Begin(script_.commands[next_++], error)) return false;
    needsFrame = pending_ != Pending::None;
    return true;
}

void ScenarioPlayer::Finish() {
    ++frames_;
    if (pending_ == Pending::None) return;
    if (--left_ > 0) {
        if (pending_ == Pending::DragMove) {
            // The first step, 1/10 of the way, was set when DragHold ended. After the first moving
            // frame left_ is 9 and t is 0.2; at left_ 1 it reaches 1, so the tenth frame is played
            // at the target.
            float t = static_cast<float>(kDragMoveFrames - left_ + 1) / kDragMoveFrames;
            pointer_.SetPosition(from_ + (to_ - from_) * t);
        }
        return;
    }
    // The current stretch is over; set up the next stretch of a compound command.
    switch (pending_) {
        case Pending::TapRelease:
            pointer_.SetPressed(false);
            pending_ = Pending::Wait;
            left_ = 1;
            break;
        case Pending::DragHold:
            pending_ = Pending::DragMove;
            left_ = kDragMoveFrames;
            pointer_.SetPosition(from_ + (to_ - from_) * (1.0f / kDragMoveFrames));
            break;
        case Pending::DragMove:
            pointer_.SetPressed(false);
            pending_ = Pending::DragRelease;
            left_ = 1;
            break;
        case Pending::DragRelease:
            pending_ = Pending::DragSettle;
            left_ = kDragSettleFrames;
            break;
        default:
            pending_ = Pending::None;
            break;
    }
}

bool ScenarioPlayer::StepFrame(std::string& error) {
    bool needsFrame = false;
    if (!Prepare(error, needsFrame)) return false;
    if (!needsFrame) return true;  // only frameless commands were left
    if (beforeStep) beforeStep();
    runtime_.Step();
    Finish();
    return true;
}

bool ScenarioPlayer::BeforeFrame(std::string& error) {
    // Finish has to come before Prepare, because it either frees pending_ for the next command or
    // sets up the next stretch. framePending_ is false before the first frame and after the script
    // has run out, so frames without script work are not counted.
    if (framePending_) Finish();
    bool needsFrame = false;
    if (!Prepare(error, needsFrame)) return false;
    framePending_ = needsFrame;
    return true;
}

bool ScenarioPlayer::PlayAll(std::string& error) {
    while (!Finished())
        if (!StepFrame(error)) return false;
    return true;
}

}  // namespace quorbital
