#include "game/foundation/CoroutineUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SchedulerHarness.h"
#include "engine/scene/World.h"

namespace game {
namespace {

using test::SchedulerHarness;
using Lines = std::vector<std::string>;

TEST(CoroutineUtilsTest, FrameDelayCountsEndOfFramePoints) {
    // Started from a per-frame update: n waits end at the end of the (n-1)-th frame after it.
    struct Case {
        int count;
        const char* when;
    };
    for (Case c : {Case{0, "cb now"}, Case{-3, "cb now"}, Case{1, "cb +0 end"}, Case{2, "cb +1 end"},
                   Case{10, "cb +9 end"}}) {
        SchedulerHarness h;
        h.RunFromUpdate([&] { h.s.DelayFrame(c.count, h.Logger("cb")); }, 15);
        EXPECT_EQ(h.log, Lines{c.when}) << "count " << c.count;
    }
}

TEST(CoroutineUtilsTest, FrameDelayStartedAtTheEndOfFramePointCountsFromTheNextFrame) {
    SchedulerHarness h;
    h.RunFromUpdate(
        [&] {
            h.s.DelayFrame(1, [&] {
                h.Log("first");
                h.s.DelayFrame(1, h.Logger("second"));
                h.s.DelayFrame(0, h.Logger("third"));
            });
        },
        5);
    EXPECT_EQ(h.log, (Lines{"first +0 end", "third +0 end", "second +1 end"}));
}

TEST(CoroutineUtilsTest, FrameLoopRepetitions) {
    struct Case {
        int count, frameSpace;
        bool withCallback;
        Lines expected;
    };
    const Case cases[] = {
        // One frame apart: three successive end-of-frame points, the finish right after the last.
        {3, 1, true, {"cb(0) +0 end", "cb(1) +1 end", "cb(2) +2 end", "fin +2 end"}},
        // No repetitions: the finish at once, never the callback.
        {0, 5, true, {"fin now"}},
        {-2, 1, true, {"fin now"}},
        // No spacing: every repetition and the finish inside the starting call.
        {4, 0, true, {"cb(0) now", "cb(1) now", "cb(2) now", "cb(3) now", "fin now"}},
        {2, -1, true, {"cb(0) now", "cb(1) now", "fin now"}},
        // The spacing comes before each repetition, the first included.
        {2, 3, true, {"cb(0) +2 end", "cb(1) +5 end", "fin +5 end"}},
        // An absent callback is skipped; the waits still happen.
        {2, 1, false, {"fin +1 end"}},
    };
    for (const Case& c : cases) {
        SchedulerHarness h;
        h.RunFromUpdate(
            [&] {
                h.s.DelayFrameLoop(c.count, c.frameSpace, c.withCallback ? h.IndexLogger("cb") : nullptr,
                                   h.Logger("fin"));
            },
            10);
        EXPECT_EQ(h.log, c.expected) << c.count << " x " << c.frameSpace;
    }
}

TEST(CoroutineUtilsTest, FrameLoopWithoutAnyCallbackRunsQuietly) {
    SchedulerHarness h;
    h.RunFromUpdate([&] { h.s.DelayFrameLoop(3, 1); }, 6);
    EXPECT_EQ(h.runtime.Waits().PendingCount(), 0u);
}

TEST(CoroutineUtilsTest, TimedDelaysAndLoops) {
    // At 1/60 s a frame: 0.5 s is 30 frames. A timed wait ends before the frame is drawn; a wait
    // of 0 s entered in an update ends in the same frame.
    struct Case {
        const char* name;
        std::function<void(SchedulerHarness&)> start;
        Lines expected;
    };
    const Case cases[] = {
        {"delay 0.5", [](SchedulerHarness& h) { h.s.Delay(0.5f, h.Logger("cb")); }, {"cb +30 mid"}},
        {"delay 0", [](SchedulerHarness& h) { h.s.Delay(0.0f, h.Logger("cb")); }, {"cb +0 mid"}},
        {"loop 2 x 0.5",
         [](SchedulerHarness& h) { h.s.DelayLoop(2, 0.5f, h.IndexLogger("cb"), h.Logger("fin")); },
         {"cb(0) +30 mid", "cb(1) +60 mid", "fin +60 mid"}},
        {"loop 3 x 0",
         [](SchedulerHarness& h) { h.s.DelayLoop(3, 0.0f, h.IndexLogger("cb"), h.Logger("fin")); },
         {"cb(0) +0 mid", "cb(1) +1 mid", "cb(2) +2 mid", "fin +2 mid"}},
        {"loop 0",
         [](SchedulerHarness& h) { h.s.DelayLoop(0, 0.5f, h.IndexLogger("cb"), h.Logger("fin")); },
         {"fin now"}},
        {"loop 1 without finish",
         [](SchedulerHarness& h) { h.s.DelayLoop(1, 0.1f, h.IndexLogger("cb")); },
         {"cb(0) +6 mid"}},
    };
    for (const Case& c : cases) {
        SchedulerHarness h;
        h.RunFromUpdate([&] { c.start(h); }, 70);
        EXPECT_EQ(h.log, c.expected) << c.name;
    }
}

TEST(CoroutineUtilsTest, TimedWaitsAreSharedPerExactDuration) {
    SchedulerHarness h;
    h.RunFromUpdate(
        [&] {
            h.s.Delay(0.25f, h.Logger("a"));
            h.s.Delay(0.25f, h.Logger("b"));
            h.s.Delay(0.5f, h.Logger("c"));
            // A loop looks its wait up even when it has nothing to repeat.
            h.s.DelayLoop(0, 0.7f, h.IndexLogger("never"));
        },
        40);
    EXPECT_EQ(h.log, (Lines{"a +15 mid", "b +15 mid", "c +30 mid"}));
    EXPECT_EQ(h.s.TimedWaitCount(), 3u);
    EXPECT_EQ(&h.s.TimedWait(0.25f), &h.s.TimedWait(0.25f));
    EXPECT_EQ(h.s.TimedWaitCount(), 3u) << "a hit makes nothing new";

    // Exact comparison: the next float up is another duration; -0 is 0; NaN finds itself.
    EXPECT_NE(&h.s.TimedWait(0.25f), &h.s.TimedWait(std::nextafter(0.25f, 1.0f)));
    EXPECT_EQ(&h.s.TimedWait(0.0f), &h.s.TimedWait(-0.0f));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(&h.s.TimedWait(nan), &h.s.TimedWait(nan));
    EXPECT_EQ(h.s.TimedWaitCount(), 6u);
    EXPECT_FLOAT_EQ(h.s.TimedWait(0.7f).Seconds(), 0.7f);
}

TEST(CoroutineUtilsTest, InterpolationAtSixtyFramesPerSecond) {
    SchedulerHarness h;
    std::vector<std::pair<float, std::int64_t>> values;  // value, frame counted from the start
    int completions = 0;
    std::int64_t completedAt = -1;
    std::size_t valuesAtCompletion = 0;
    auto frame = [&] { return h.runtime.Clock().FrameCount() - h.startFrame; };
    h.RunFromUpdate(
        [&] {
            h.s.LerpToTarget(
                0, 100, 1,
                [&](float v) {
                    values.push_back({v, frame()});
                },
                [&] {
                    ++completions;
                    completedAt = frame();
                    valuesAtCompletion = values.size();
                });
        },
        80);
    ASSERT_EQ(values.size(), 31u);
    // The moving value on every second end-of-frame point, from about 3.3 upwards, never the start.
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        std::int64_t j = 2 * static_cast<std::int64_t>(i) + 1;
        EXPECT_EQ(values[i].second, j);
        EXPECT_NEAR(values[i].first, 100.0f * static_cast<float>(j + 1) / 60.0f, 1e-3f) << i;
        EXPECT_LT(values[i].first, 100.0f);
        if (i > 0) {
            EXPECT_GT(values[i].first, values[i - 1].first);
        }
    }
    EXPECT_NEAR(values[0].first, 3.333f, 1e-3f);
    // The summed float progress reaches 1 one step late (59.99... sixtieths), then the end value
    // exactly, and the completion at the same point.
    EXPECT_EQ(values.back().first, 100.0f);
    EXPECT_EQ(values.back().second, 60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 60);
    EXPECT_EQ(valuesAtCompletion, values.size());
}

TEST(CoroutineUtilsTest, InterpolationEndPoints) {
    struct Case {
        const char* name;
        float delta, time;
        Lines expected;
    };
    const Case cases[] = {
        // Steps of exactly a quarter: the progress lands on 1, so the end value comes twice.
        {"lands on 1", 0.0625f, 0.25f, {"50 +1 end", "100 +3 end", "100 +4 end", "complete +4 end"}},
        // Durations that are not positive finish at the first end-of-frame point.
        {"zero time", engine::FrameClock::kFixedStep, 0.0f, {"100 +0 end", "complete +0 end"}},
        {"negative time", engine::FrameClock::kFixedStep, -1.0f, {"100 +0 end", "complete +0 end"}},
        {"NaN time",
         engine::FrameClock::kFixedStep,
         std::numeric_limits<float>::quiet_NaN(),
         {"100 +0 end", "complete +0 end"}},
    };
    for (const Case& c : cases) {
        SchedulerHarness h(c.delta);
        h.RunFromUpdate(
            [&] {
                h.s.LerpToTarget(
                    0, 100, c.time, [&](float v) { h.Log(std::to_string(static_cast<int>(v))); },
                    h.Logger("complete"));
            },
            10);
        EXPECT_EQ(h.log, c.expected) << c.name;
    }
}

TEST(CoroutineUtilsTest, InterpolationWithoutCallbacksEnds) {
    SchedulerHarness h;
    h.RunFromUpdate([&] { h.s.LerpToTarget(0, 1, 0.1f); }, 12);
    EXPECT_EQ(h.runtime.Waits().PendingCount(), 0u);
}

// An owner of per-frame loops that logs its calls and can act once, on its first call.
struct Ticker {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onFirstCall;
    void Tick() {
        log->push_back(name);
        if (auto act = std::move(onFirstCall)) {
            onFirstCall = nullptr;
            act();
        }
    }
    void Tock() { log->push_back(name + ".tock"); }
};

LoopAction TickOf(Ticker& t) {
    return LoopAction::Bind<&Ticker::Tick>(&t);
}

TEST(CoroutineUtilsTest, LoopEntriesAreEqualByOwnerAndOperation) {
    SchedulerHarness h;
    Lines log;
    Ticker a{"a", &log}, b{"b", &log};
    EXPECT_EQ(TickOf(a), TickOf(a));
    EXPECT_FALSE(TickOf(a) == TickOf(b));
    EXPECT_FALSE(TickOf(a) == LoopAction::Bind<&Ticker::Tock>(&a));

    h.s.registLoop(TickOf(a));
    h.s.registLoop(TickOf(a));
    EXPECT_EQ(h.s.LoopEntries().size(), 1u);
    h.runtime.Step();
    EXPECT_EQ(log, Lines{"a"}) << "registered twice, runs once per frame";

    h.s.registLoop(LoopAction::Bind<&Ticker::Tock>(&a));
    h.s.registLoop(TickOf(b));
    h.s.removeLoop(TickOf(a));
    h.s.removeLoop(TickOf(a));  // absent now: nothing happens
    log.clear();
    h.runtime.Step();
    EXPECT_EQ(log, (Lines{"a.tock", "b"}));
}

TEST(CoroutineUtilsTest, LoopListWalkRule) {
    // Entries a, b, c, d in that order; one of them acts on its first call. Two frames are logged.
    struct Case {
        const char* name;
        char actor;
        std::function<void(CoroutineUtils&, Ticker* t)> act;  // t: a, b, c, d, e
        Lines frame1, frame2;
    };
    const Case cases[] = {
        {"b removes itself: c slides into b's place and waits a frame", 'b',
         [](CoroutineUtils& s, Ticker* t) { s.removeLoop(TickOf(t[1])); }, Lines{"a", "b", "d"},
         Lines{"a", "c", "d"}},
        {"c removes an earlier entry: d slides back and waits a frame", 'c',
         [](CoroutineUtils& s, Ticker* t) { s.removeLoop(TickOf(t[0])); }, Lines{"a", "b", "c"},
         Lines{"b", "c", "d"}},
        {"b removes a later entry", 'b', [](CoroutineUtils& s, Ticker* t) { s.removeLoop(TickOf(t[3])); },
         Lines{"a", "b", "c"}, Lines{"a", "b", "c"}},
        {"d removes itself", 'd', [](CoroutineUtils& s, Ticker* t) { s.removeLoop(TickOf(t[3])); },
         Lines{"a", "b", "c", "d"}, Lines{"a", "b", "c"}},
        {"b appends e: it runs in the same frame", 'b',
         [](CoroutineUtils& s, Ticker* t) { s.registLoop(TickOf(t[4])); }, Lines{"a", "b", "c", "d", "e"},
         Lines{"a", "b", "c", "d", "e"}},
        {"b registers a again: nothing changes", 'b',
         [](CoroutineUtils& s, Ticker* t) { s.registLoop(TickOf(t[0])); }, Lines{"a", "b", "c", "d"},
         Lines{"a", "b", "c", "d"}},
        {"b removes itself and registers again: it moves to the end and runs twice", 'b',
         [](CoroutineUtils& s, Ticker* t) {
             s.removeLoop(TickOf(t[1]));
             s.registLoop(TickOf(t[1]));
         },
         Lines{"a", "b", "d", "b"}, Lines{"a", "c", "d", "b"}},
    };
    for (const Case& c : cases) {
        SchedulerHarness h;
        Lines log;
        Ticker t[5] = {{"a", &log}, {"b", &log}, {"c", &log}, {"d", &log}, {"e", &log}};
        Ticker& actor = t[c.actor - 'a'];
        actor.onFirstCall = [&] { c.act(h.s, t); };
        for (int i = 0; i < 4; ++i) h.s.registLoop(TickOf(t[i]));
        h.runtime.Step();
        EXPECT_EQ(log, c.frame1) << c.name;
        log.clear();
        h.runtime.Step();
        EXPECT_EQ(log, c.frame2) << c.name;
    }
}

TEST(CoroutineUtilsTest, LoopsRunInTheSchedulersUpdateBeforeTheFrameIsDrawn) {
    SchedulerHarness h;
    struct Owner {
        SchedulerHarness* h;
        void Tick() { h->Log("loop"); }
    } owner{&h};
    h.RunFromUpdate([&] { h.s.registLoop(LoopAction::Bind<&Owner::Tick>(&owner)); }, 2);
    EXPECT_EQ(h.log, (Lines{"loop +1 mid", "loop +2 mid"})) << "registered after the scheduler's update";
}

// Counts how many tasks still hold a copy of the token: the task's state is freed when it drops.
struct TaskProbe {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    long Held() const { return token.use_count() - 1; }
};

TEST(CoroutineUtilsTest, TasksStopAndAreFreedWithTheirHost) {
    struct Case {
        const char* name;
        std::function<void(engine::SceneObject*)> afterStart;
    };
    const Case cases[] = {
        {"host made inactive", [](engine::SceneObject* o) { o->SetActive(false); }},
        {"host destroyed", [](engine::SceneObject* o) { o->GetWorld().Destroy(o); }},
    };
    for (const Case& c : cases) {
        SchedulerHarness h;
        TaskProbe probe;
        int calls = 0;
        auto token = probe.token;
        h.runtime.Step();
        h.s.DelayFrame(3, [token, &calls] { ++calls; });
        h.s.Delay(0.2f, [token, &calls] { ++calls; });
        h.s.DelayFrameLoop(5, 1, [token, &calls](int) { ++calls; });
        token.reset();
        EXPECT_EQ(probe.Held(), 3) << c.name;
        c.afterStart(h.s.Owner());
        h.runtime.StepFrames(30);
        EXPECT_EQ(calls, 0) << c.name;
        EXPECT_EQ(probe.Held(), 0) << c.name;
        EXPECT_EQ(h.runtime.Waits().PendingCount(), 0u) << c.name;
    }
}

TEST(CoroutineUtilsTest, PendingTasksAreFreedWhenTheRunEnds) {
    TaskProbe probe;
    {
        SchedulerHarness h;
        auto token = probe.token;
        h.s.DelayFrame(100, [token] {});
        h.s.DelayLoop(5, 10.0f, [token](int) {});
        token.reset();
        h.runtime.StepFrames(2);
        EXPECT_EQ(probe.Held(), 2);
    }
    EXPECT_EQ(probe.Held(), 0);
}

TEST(CoroutineUtilsTest, BuiltTasksStartWhereAndWhenTheCallerSays) {
    SchedulerHarness h;
    engine::SceneObject* other = h.runtime.GetWorld().Create("other");
    std::unique_ptr<WaitingTask> built;
    std::unique_ptr<WaitingTask> onOther;
    h.RunFromUpdate(
        [&] {
            built = h.s.FrameDelay(1, h.Logger("built"));
            onOther = h.s.DelayTime(0.1f, h.Logger("on other"));
        },
        0);
    h.runtime.StepFrames(2);
    EXPECT_TRUE(h.log.empty()) << "building runs nothing";
    h.inCall = true;
    h.s.StartTask(std::move(built));
    StartTask(*other, std::move(onOther));
    h.inCall = false;
    h.runtime.StepFrames(10);
    // Started between frames +2 and +3: the next end-of-frame point is in frame +3.
    EXPECT_EQ(h.log, (Lines{"built +3 end", "on other +8 mid"}));

    // A task on another host stops with that host, not with the scheduler.
    h.log.clear();
    StartTask(*other, h.s.IELerpToTarget(0, 1, 0.5f, nullptr, h.Logger("lerp done")));
    other->SetActive(false);
    h.runtime.StepFrames(40);
    EXPECT_TRUE(h.log.empty());
}

// A task of another part's own, run on the scheduler: two waits, logging each stretch.
class TwoStepTask final : public WaitingTask {
public:
    TwoStepTask(SchedulerHarness& h) : h_(h) {}
    const TaskWait* Run() override {
        h_.Log("stretch " + std::to_string(stretch_));
        switch (stretch_++) {
            case 0:
                return &h_.s.EndOfFrameWait();
            case 1:
                return &h_.s.TimedWait(0.05f);
            default:
                return nullptr;
        }
    }

private:
    SchedulerHarness& h_;
    int stretch_ = 0;
};

TEST(CoroutineUtilsTest, HostsTasksOfOtherParts) {
    SchedulerHarness h;
    h.RunFromUpdate([&] { h.s.StartTask(std::make_unique<TwoStepTask>(h)); }, 8);
    EXPECT_EQ(h.log, (Lines{"stretch 0 now", "stretch 1 +0 end", "stretch 2 +3 mid"}));
    EXPECT_EQ(h.runtime.Waits().PendingCount(), 0u);
}

TEST(CoroutineUtilsTest, InstanceBelongsToTheRunAndLivesOnAPersistentObject) {
    {
        engine::Runtime runtime;
        EXPECT_EQ(CoroutineUtils::Instance(), nullptr) << "never made on demand";
        CoroutineUtils& s = CoroutineUtils::CreatePersistent(runtime.GetWorld());
        EXPECT_EQ(CoroutineUtils::Instance(), &s) << "set at creation, before the first frame";
        EXPECT_EQ(&CoroutineUtils::CreatePersistent(runtime.GetWorld()), &s);
        engine::SceneObject* object = s.Owner();
        EXPECT_TRUE(object->Persistent());
        EXPECT_EQ(object->Name(), "CoroutineUtils");

        // A scene change keeps it, with its loops and tasks.
        Lines log;
        Ticker t{"t", &log};
        s.registLoop(TickOf(t));
        int delayed = 0;
        s.DelayFrame(2, [&] { ++delayed; });
        runtime.GetWorld().ClearNonPersistent();
        runtime.StepFrames(3);
        EXPECT_EQ(CoroutineUtils::Instance(), &s);
        EXPECT_EQ(log.size(), 3u);
        EXPECT_EQ(delayed, 1);

        runtime.GetWorld().Destroy(object);
        runtime.Step();
        EXPECT_EQ(CoroutineUtils::Instance(), nullptr);
        CoroutineUtils::CreatePersistent(runtime.GetWorld());
        EXPECT_NE(CoroutineUtils::Instance(), nullptr);
    }
    engine::Runtime fresh;
    EXPECT_EQ(CoroutineUtils::Instance(), nullptr) << "a new run starts without a scheduler";
}

}  // namespace
}  // namespace game
