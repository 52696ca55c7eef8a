/*
 * Enters waits in a runtime's queue and checks which of two callbacks runs, the resume or the
 * dropped notice. The host's fate is decided after the wait is entered: before the next frame, by
 * another resume in the same walk, or by the end of the runtime. The callbacks only count or log,
 * and the checks come once the frames have run or the runtime is gone.
 */
#include "engine/core/WaitQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

// A wait's dropped notice: called exactly once instead of the resume when the wait cannot end
// normally, never when it resumes.
TEST(WaitQueueTest, DroppedNoticeReplacesTheResume) {
    struct Case {
        const char* name;
        bool timed;
        // Runs between entering the wait and the first Step, so the queue learns of it only while
        // walking.
        std::function<void(Runtime&, SceneObject*)> fate;  // done to the host right after the wait
        int resumed, dropped;
    };
    auto nothing = [](Runtime&, SceneObject*) {};
    auto sleep = [](Runtime&, SceneObject* host) { host->SetActive(false); };
    // Leaves the host's own flag on; the wait is dropped because of activity in the hierarchy.
    auto sleepParent = [](Runtime&, SceneObject* host) { host->Parent()->SetActive(false); };
    auto destroy = [](Runtime& r, SceneObject* host) { r.GetWorld().Destroy(host); };
    auto clearScene = [](Runtime& r, SceneObject*) { r.GetWorld().ClearNonPersistent(); };
    const Case cases[] = {
        {"end-of-frame, host alive", false, nothing, 1, 0},
        {"timed, host alive", true, nothing, 1, 0},
        {"end-of-frame, host inactive", false, sleep, 0, 1},
        {"timed, host inactive", true, sleep, 0, 1},
        {"end-of-frame, parent inactive", false, sleepParent, 0, 1},
        {"end-of-frame, host destroyed", false, destroy, 0, 1},
        {"timed, host destroyed", true, destroy, 0, 1},
        {"timed, scene cleared at once", true, clearScene, 0, 1},
    };
    for (const Case& c : cases) {
        Runtime runtime;
        SceneObject* parent = runtime.GetWorld().Create("parent");
        SceneObject* host = runtime.GetWorld().Create("host", parent);
        int resumed = 0, dropped = 0;
        if (c.timed)
            runtime.Waits().WaitSeconds(
                host, 0.1f, [&] { ++resumed; }, [&] { ++dropped; });
        else
            runtime.Waits().WaitEndOfFrame(
                host, [&] { ++resumed; }, [&] { ++dropped; });
        c.fate(runtime, host);
        // The timed waits of 0.1 s need about 6 frames, so 10 are enough for every case to be
        // settled.
        runtime.StepFrames(10);
        EXPECT_EQ(resumed, c.resumed) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
        EXPECT_EQ(runtime.Waits().PendingCount(), 0u) << c.name;
    }
}

TEST(WaitQueueTest, HostDestroyedByAnEarlierResumeOfTheSameWalk) {
    Runtime runtime;
    SceneObject* host = runtime.GetWorld().Create("host");
    SceneObject* killer = runtime.GetWorld().Create("killer");
    std::string log;
    // Entered first and so resumed first. Both waits are due in the same walk, so the host must be
    // looked at right before its own resume, not once for the whole walk.
    runtime.Waits().WaitEndOfFrame(killer, [&] {
        log += "killer;";
        runtime.GetWorld().Destroy(host);
    });
    runtime.Waits().WaitEndOfFrame(
        host, [&] { log += "victim;"; }, [&] { log += "victim dropped;"; });
    runtime.Step();
    EXPECT_EQ(log, "killer;victim dropped;");
}

TEST(WaitQueueTest, PendingWaitsAreDroppedWhenTheRunEnds) {
    int dropped = 0;
    // Each resume below holds a copy, which makes the use count show whether the queue has let go
    // of it.
    auto owned = std::make_shared<int>(0);
    {
        // No Step runs in this block, so all three waits are still pending when the runtime is
        // destroyed.
        Runtime runtime;
        SceneObject* host = runtime.GetWorld().Create("host");
        runtime.Waits().WaitSeconds(
            host, 5.0f, [owned] {}, [&] { ++dropped; });
        // A wait without a host still gets its notice.
        runtime.Waits().WaitEndOfFrame(
            nullptr, [owned] {}, [&] { ++dropped; });
        runtime.Waits().WaitEndOfFrame(nullptr, [owned] {});  // no notice: simply released
    }
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(owned.use_count(), 1) << "the resumes' captured state is released";
}

}  // namespace
}  // namespace engine
