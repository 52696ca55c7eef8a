#include "app/scenario/ScenarioPlayer.h"

namespace quorbital {

ScenarioPlayer::ScenarioPlayer(engine::Runtime& runtime, engine::HeadlessPlatform& platform, ScenarioHost& host,
                               const Script& script)
    : runtime_(runtime), platform_(platform), host_(host), script_(script) {}

void ScenarioPlayer::Frame() {
    runtime_.Step();
    ++frames_;
}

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
            pending_ = cmd.frames > 0 ? Pending::Wait : Pending::None;
            left_ = cmd.frames;
            return true;
        case Command::Kind::Press:
        case Command::Kind::Move:
        case Command::Kind::Tap:
            if (!Resolve(cmd.target, cmd.line, p, error)) return false;
            platform_.SetPointerPosition(p);
            if (cmd.kind != Command::Kind::Move) platform_.SetPressed(true);
            pending_ = cmd.kind == Command::Kind::Tap ? Pending::TapRelease : Pending::Wait;
            left_ = 1;
            return true;
        case Command::Kind::Release:
            platform_.SetPressed(false);
            pending_ = Pending::Wait;
            left_ = 1;
            return true;
        case Command::Kind::Drag:
            if (!Resolve(cmd.target, cmd.line, from_, error) || !Resolve(cmd.target2, cmd.line, to_, error))
                return false;
            platform_.SetPointer(true, from_);
            pending_ = Pending::DragHold;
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
        case Command::Kind::Pref:
            return true;
    }
    return true;
}

bool ScenarioPlayer::StepFrame(std::string& error) {
    while (pending_ == Pending::None && next_ < script_.commands.size())
        if (!Begin(script_.commands[next_++], error)) return false;
    if (pending_ == Pending::None) return true;  // only frameless commands were left
    Frame();
    if (pending_ == Pending::None) return true;
    if (--left_ > 0) {
        if (pending_ == Pending::DragMove) {
            float t = static_cast<float>(kDragMoveFrames - left_ + 1) / kDragMoveFrames;
            platform_.SetPointerPosition(from_ + (to_ - from_) * t);
        }
        return true;
    }
    // The current stretch is over; set up the next stretch of a compound command.
    switch (pending_) {
        case Pending::TapRelease:
            platform_.SetPressed(false);
            pending_ = Pending::Wait;
            left_ = 1;
            break;
        case Pending::DragHold:
            pending_ = Pending::DragMove;
            left_ = kDragMoveFrames;
            platform_.SetPointerPosition(from_ + (to_ - from_) * (1.0f / kDragMoveFrames));
            break;
        case Pending::DragMove:
            platform_.SetPressed(false);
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
    return true;
}

bool ScenarioPlayer::PlayAll(std::string& error) {
    while (!Finished())
        if (!StepFrame(error)) return false;
    return true;
}

}  // namespace quorbital
