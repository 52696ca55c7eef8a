#include "engine/core/WaitQueue.h"

#include <utility>

#include "engine/core/FrameClock.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
bool HostAlive(const SceneObject* host) {
    return !host || (!host->IsDestroyed() && host->ActiveInHierarchy());
}

// Ends one wait that was taken off a list: resumes it, or tells its owner it was dropped.
template <class E>
void Finish(E& e) {
    if (!e.resume) return;  // already dropped while the list was being walked
    if (!HostAlive(e.host)) {
        e.resume = nullptr;
        if (WaitQueue::Resume dropped = std::move(e.dropped)) dropped();
        return;
    }
    WaitQueue::Resume resume = std::move(e.resume);
    resume();
}
}  // namespace

void WaitQueue::WaitEndOfFrame(SceneObject* host, Resume resume, Resume dropped) {
    endOfFrame_.push_back({host, std::move(resume), std::move(dropped)});
}

void WaitQueue::WaitSeconds(SceneObject* host, float seconds, Resume resume, Resume dropped) {
    // A small tolerance so that a wait of 0.5 s at 1/60 s steps ends on frame 30, not 31, despite
    // the rounding of the summed frame times.
    timed_.push_back(
        {host, clock_.Time() + static_cast<double>(seconds) - 1e-6, std::move(resume), std::move(dropped)});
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
            if (e.resume) timed_.push_back(std::move(e));
            continue;
        }
        Finish(e);
    }
    timedRunning_.clear();
}

void WaitQueue::ResumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    endOfFrameRunning_.clear();
    std::swap(endOfFrameRunning_, endOfFrame_);
    for (std::size_t i = 0; i < endOfFrameRunning_.size(); ++i) Finish(endOfFrameRunning_[i]);
    endOfFrameRunning_.clear();
}

template <class List>
void WaitQueue::TakeDropped(List& list, const SceneObject* host, bool all) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto& e = list[i];
        if (all || e.host == host) {
            if (e.resume && e.dropped) droppedScratch_.push_back(std::move(e.dropped));
            e.resume = nullptr;
            e.dropped = nullptr;
            continue;
        }
        if (kept != i) list[kept] = std::move(e);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

template <class List>
void WaitQueue::EmptyRunning(List& list, const SceneObject* host) {
    for (auto& e : list) {
        if (e.host != host || !e.resume) continue;
        if (e.dropped) droppedScratch_.push_back(std::move(e.dropped));
        e.host = nullptr;
        e.resume = nullptr;
        e.dropped = nullptr;
    }
}

void WaitQueue::CallDropped() {
    // By index, moving each notice out first: a notice may free state that starts or ends waits.
    for (std::size_t i = 0; i < droppedScratch_.size(); ++i) {
        Resume dropped = std::move(droppedScratch_[i]);
        if (dropped) dropped();
    }
    droppedScratch_.clear();
}

void WaitQueue::DropHost(const SceneObject* host) {
    TakeDropped(endOfFrame_, host, false);
    TakeDropped(timed_, host, false);
    // Entries being walked right now stay in place, emptied; the walk passes over them.
    EmptyRunning(endOfFrameRunning_, host);
    EmptyRunning(timedRunning_, host);
    CallDropped();
}

void WaitQueue::DropAll() {
    TakeDropped(endOfFrame_, nullptr, true);
    TakeDropped(timed_, nullptr, true);
    CallDropped();
}

}  // namespace engine
