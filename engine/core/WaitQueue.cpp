#include "engine/core/WaitQueue.h"

#include <algorithm>

#include "engine/core/FrameClock.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
bool HostAlive(const SceneObject* host) { return !host || (!host->IsDestroyed() && host->ActiveInHierarchy()); }
}  // namespace

void WaitQueue::WaitEndOfFrame(SceneObject* host, Resume resume) {
    endOfFrame_.push_back({host, std::move(resume)});
}

void WaitQueue::WaitSeconds(SceneObject* host, float seconds, Resume resume) {
    // A small tolerance so that a wait of 0.5 s at 1/60 s steps ends on frame 30, not 31, despite
    // the rounding of the summed frame times.
    timed_.push_back({host, clock_.Time() + static_cast<double>(seconds) - 1e-6, std::move(resume)});
}

void WaitQueue::ResumeTimed() {
    // Only waits that existed when the step began are considered; waits entered by a resumed task
    // are looked at from the next frame on.
    if (timed_.empty()) return;
    double now = clock_.Time();
    timedRunning_.clear();
    std::swap(timedRunning_, timed_);
    for (std::size_t i = 0; i < timedRunning_.size(); ++i) {
        TimedEntry& e = timedRunning_[i];
        if (e.due > now) {
            timed_.push_back(std::move(e));
            continue;
        }
        if (!e.resume || !HostAlive(e.host)) continue;
        Resume resume = std::move(e.resume);
        resume();
    }
    timedRunning_.clear();
}

void WaitQueue::ResumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    endOfFrameRunning_.clear();
    std::swap(endOfFrameRunning_, endOfFrame_);
    for (std::size_t i = 0; i < endOfFrameRunning_.size(); ++i) {
        Entry& e = endOfFrameRunning_[i];
        if (!e.resume || !HostAlive(e.host)) continue;
        Resume resume = std::move(e.resume);
        resume();
    }
    endOfFrameRunning_.clear();
}

void WaitQueue::DropHost(const SceneObject* host) {
    auto sameHost = [host](const auto& e) { return e.host == host; };
    endOfFrame_.erase(std::remove_if(endOfFrame_.begin(), endOfFrame_.end(), sameHost), endOfFrame_.end());
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), sameHost), timed_.end());
    // Entries being walked right now are checked for liveness when reached.
    for (auto& e : endOfFrameRunning_)
        if (e.host == host) e.host = nullptr, e.resume = nullptr;
    for (auto& e : timedRunning_)
        if (e.host == host) e.host = nullptr, e.resume = nullptr;
}

}  // namespace engine
