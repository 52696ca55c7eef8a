#pragma once
// The two waits the game's task scheduler is built on:
//   end-of-frame: resumes at the end-of-frame point of the frame in which it was entered
//                 (a wait entered at that point itself resumes at the next one);
//   timed:        resumes in the first frame, after the component updates, in which at least the
//                 given seconds of game time have passed since the wait was entered.
// Each wait has a host object: while the host is inactive when the wait ends, or once it is
// destroyed, the wait is dropped (its task stops, as it would with its host). A wait may carry a
// dropped notice, called instead of the resume when that happens (or when the queue goes away),
// so that whoever owns the waiting task's state can free it.

#include <functional>
#include <vector>

namespace engine {

class SceneObject;
class FrameClock;

class WaitQueue {
public:
    using Resume = std::function<void()>;

    explicit WaitQueue(const FrameClock& clock) : clock_(clock) {
        endOfFrame_.reserve(64);
        endOfFrameRunning_.reserve(64);
        timed_.reserve(64);
        timedRunning_.reserve(64);
    }
    ~WaitQueue() { DropAll(); }
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;

    void WaitEndOfFrame(SceneObject* host, Resume resume, Resume dropped = nullptr);
    void WaitSeconds(SceneObject* host, float seconds, Resume resume, Resume dropped = nullptr);

    // Frame steps.
    void ResumeTimed();
    void ResumeEndOfFrame();
    // The host is going away: its waits end without resuming.
    void DropHost(const SceneObject* host);
    // Every pending wait ends without resuming (the runtime is shutting down).
    void DropAll();

    std::size_t PendingCount() const { return endOfFrame_.size() + timed_.size(); }

private:
    struct Entry {
        SceneObject* host;
        Resume resume;
        Resume dropped;
    };
    struct TimedEntry {
        SceneObject* host;
        double due;
        Resume resume;
        Resume dropped;
    };
    template <class List>
    void TakeDropped(List& list, const SceneObject* host, bool all);
    template <class List>
    void EmptyRunning(List& list, const SceneObject* host);
    void CallDropped();

    const FrameClock& clock_;
    std::vector<Entry> endOfFrame_;
    std::vector<Entry> endOfFrameRunning_;
    std::vector<TimedEntry> timed_;
    std::vector<TimedEntry> timedRunning_;
    std::vector<Resume> droppedScratch_;
};

}  // namespace engine
