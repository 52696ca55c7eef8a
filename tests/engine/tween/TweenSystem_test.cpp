/*
 * Runs real tweens on objects in a Runtime, stepping it frame by frame, and checks on which frame
 * they move, complete, stop or give up their slot. Tweens are started through TweenSystem, and in
 * many tests their completions write the current frame number into a log that is compared with an
 * expected one. A step is 1/60 s, so 0.1 s means six frames. Frame numbers in expected logs are
 * absolute: gtest builds a new fixture, and with it a new Runtime, for each test, so the first
 * step is frame 1.
 */
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

constexpr float kTweenEps = 1e-4f;

// Writes "update <frame>" into a log each frame, to see where in the frame completions run.
class FrameLogger : public ComponentOf<FrameLogger> {
public:
    // Update uses this without a null check, so it has to be set before the next step.
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update " + std::to_string(GetRuntime().Clock().FrameCount())); }
};

class TweenTest : public ::testing::Test {
protected:
    // Declared first because the two references below are initialised from it, in declaration
    // order.
    Runtime runtime;
    World& world = runtime.GetWorld();
    TweenSystem& tweens = runtime.Tweens();
    std::vector<std::string> log;

    std::string Frame() { return std::to_string(runtime.Clock().FrameCount()); }
    // The frame number is read when the callback runs, not when it is made, so a tween ending in
    // frame 6 logs "b move 6". Only the pointer is kept, so the text has to outlive the tween, as
    // a string literal does.
    TweenSystem::Callback Note(const char* what) {
        return [this, what] { log.push_back(std::string(what) + " " + Frame()); };
    }
};

TEST_F(TweenTest, CompletesInStepFourOfTheFrameTheDurationIsReached) {
    struct Case {
        const char* what;
        TweenDesc desc;
        int finishFrame;  // frames counted from the first frame after the tween was made
    };
    // Durations turn into frames at 60 per second: 0.75 s is 45 frames, and 0.2 s of delay plus
    // 0.1 s of movement is 18. Even with no duration the completion waits for a step and does not
    // run inside the LocalMove call.
    const Case cases[] = {
        {"one frame", {.duration = 1.0f / 60}, 1},
        {"0.1 s is six frames, despite float sums", {.duration = 0.1f}, 6},
        {"0.2 s", {.duration = 0.2f}, 12},
        {"0.4 s", {.duration = 0.4f}, 24},
        {"0.75 s, where the float sum of frame times falls short", {.duration = 0.75f}, 45},
        {"zero duration jumps on the first advance", {}, 1},
        {"delay then duration", {.duration = 0.1f, .delay = 0.2f}, 18},
    };
    for (const Case& c : cases) {
        SceneObject* o = world.Create("o");
        o->SetLocalPosition({0, 0, 0});
        int completedAt = -1;
        std::int64_t start = runtime.Clock().FrameCount();
        tweens.LocalMove(o, {1, 2, 3}, c.desc,
                         [&] { completedAt = static_cast<int>(runtime.Clock().FrameCount() - start); });
        // Stops one frame short, so the next two checks catch a tween that ends early. For a
        // finish frame of 1 the loop does not run at all.
        for (int f = 1; f < c.finishFrame; ++f) runtime.Step();
        EXPECT_EQ(completedAt, -1) << c.what;
        EXPECT_NE(o->LocalPosition(), (Vector3{1, 2, 3})) << c.what;
        runtime.Step();
        EXPECT_EQ(completedAt, c.finishFrame) << c.what;
        EXPECT_EQ(o->LocalPosition(), (Vector3{1, 2, 3})) << c.what << ": exactly the target";
        world.Destroy(o);
    }
}

TEST_F(TweenTest, CompletionRunsAfterUpdatesAndBeforeTimedWaits) {
    SceneObject* o = world.Create("o");
    o->AddComponent<FrameLogger>()->log = &log;
    runtime.Step();  // frame 1
    log.clear();
    tweens.Scale(o, 0.95f, {.duration = 2.0f / 60}, [&] {
        log.push_back("complete " + Frame());
        // A wait of zero seconds entered from a completion is due in the same frame, because timed
        // waits are handled after tweens.
        runtime.Waits().WaitSeconds(nullptr, 0, Note("wait"));
    });
    runtime.StepFrames(3);
    // Frame 3: updates (step 3), then the completion (step 4), then the timed wait it entered (step 5).
    const std::vector<std::string> expected = {"update 2", "update 3", "complete 3", "wait 3", "update 4"};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, EachKindReachesItsTargetExactly) {
    SceneObject* parent = world.Create("parent");
    // The offset, quarter turn and doubled scale make world and local positions differ, so a move
    // that mixed up the two spaces would miss its target.
    parent->SetLocalPosition({5, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    struct Case {
        const char* what;
        std::function<void(SceneObject*)> start;
        std::function<void(SceneObject*)> check;
    };
    TweenDesc d{.duration = 0.25f};
    const Case cases[] = {
        {"world move under a turned, scaled parent",
         [&](SceneObject* o) {
             tweens.Move(o, {1, 2, 3}, d);
         },
         [](SceneObject* o) {
             EXPECT_NEAR(o->Position().x, 1, kTweenEps);
             EXPECT_NEAR(o->Position().y, 2, kTweenEps);
             EXPECT_NEAR(o->Position().z, 3, kTweenEps);
         }},
        {"local move",
         [&](SceneObject* o) {
             tweens.LocalMove(o, {-1, 0.5f, 7}, d);
         },
         [](SceneObject* o) {
             EXPECT_EQ(o->LocalPosition(), (Vector3{-1, 0.5f, 7}));
         }},
        {"local z leaves x and y alone", [&](SceneObject* o) { tweens.LocalMoveZ(o, -0.05f, d); },
         [](SceneObject* o) {
             EXPECT_EQ(o->LocalPosition(), (Vector3{0.3f, 0.4f, -0.05f}));
         }},
        {"uniform scale", [&](SceneObject* o) { tweens.Scale(o, 0.95f, d); },
         [](SceneObject* o) {
             EXPECT_EQ(o->LocalScale(), (Vector3{0.95f, 0.95f, 0.95f}));
         }},
    };
    for (const Case& c : cases) {
        SceneObject* o = world.Create(c.what, parent);
        o->SetLocalPosition({0.3f, 0.4f, 0.5f});
        // An uneven start shows that a uniform scale brings all three axes to one value, rather
        // than keeping their proportions.
        o->SetLocalScale({1, 2, 1});
        c.start(o);
        // 0.25 s at 60 frames per second is 15 frames, so each tween ends on the last of these
        // steps.
        runtime.StepFrames(15);
        c.check(o);
        EXPECT_EQ(tweens.RunningCount(o), 0) << c.what;
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadWhenMovingBegins) {
    SceneObject* a = world.Create("a");
    SceneObject* b = world.Create("b");
    a->SetLocalPosition({0, 0, 0});
    tweens.LocalMove(a, {1, 0, 0}, {.duration = 0.1f});
    tweens.LocalMove(b, {1, 0, 0}, {.duration = 0.1f, .ease = Ease::Linear});
    b->SetLocalPosition({-1, 0, 0});  // placed after the tween was made, in the same frame
    runtime.StepFrames(3);            // half way
    // Out-quad is 1 - (1 - t)^2, which gives 1 - 0.25 = 0.75 at half time.
    EXPECT_NEAR(a->LocalPosition().x, 0.75f, kTweenEps) << "out-quad at t = 0.5";
    // The start must be the -1 set after the call: -1 + 2 * 0.5 = 0. A start of 0 would give 0.5
    // here.
    EXPECT_NEAR(b->LocalPosition().x, 0.0f, kTweenEps) << "linear from -1 to 1, half way";
}

TEST_F(TweenTest, KillStopsWithoutCompleting) {
    SceneObject* a = world.Create("a");
    SceneObject* b = world.Create("b");
    TweenHandle move =
        tweens.LocalMove(a, {10, 0, 0}, {.duration = 0.1f, .ease = Ease::Linear}, Note("a move"));
    tweens.Scale(a, 3, {.duration = 0.1f}, Note("a scale"));
    tweens.LocalMove(b, {10, 0, 0}, {.duration = 0.1f}, Note("b move"));
    runtime.StepFrames(3);
    float x = a->LocalPosition().x;
    EXPECT_TRUE(tweens.IsRunning(move));
    EXPECT_TRUE(tweens.Kill(move));
    EXPECT_FALSE(tweens.IsRunning(move));
    EXPECT_FALSE(tweens.Kill(move)) << "a second kill finds a stale handle";
    EXPECT_EQ(tweens.KillAll(a), 1) << "the scale tween is left";
    EXPECT_EQ(tweens.KillAll(a), 0);
    // Thirteen frames in all, well past frame 6 where the killed tweens would have completed.
    runtime.StepFrames(10);
    EXPECT_EQ(a->LocalPosition().x, x) << "stays where it was stopped";
    EXPECT_EQ(log, std::vector<std::string>{"b move 6"}) << "only the untouched tween completed";
}

TEST_F(TweenTest, StaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    SceneObject* o = world.Create("o");
    TweenHandle first = tweens.Scale(o, 2, {.duration = 0.05f}, Note("first"));
    runtime.StepFrames(3);
    EXPECT_FALSE(tweens.IsRunning(first)) << "finished";
    // Started after frame 3, when the first tween has ended and freed its slot. Both handles now
    // share an index, so the index alone cannot tell them apart, and a stale Kill must not stop
    // this one.
    TweenHandle second = tweens.Scale(o, 3, {.duration = 0.05f}, Note("second"));
    EXPECT_EQ(second.index, first.index) << "the slot is reused";
    EXPECT_FALSE(tweens.Kill(first));
    EXPECT_FALSE(tweens.IsRunning(first));
    EXPECT_TRUE(tweens.IsRunning(second));
    EXPECT_FALSE(tweens.Kill(TweenHandle{}));
    runtime.StepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first 3", "second 6"}));
}

TEST_F(TweenTest, DestroyedObjectStopsItsTweensSilently) {
    SceneObject* parent = world.Create("parent");
    SceneObject* child = world.Create("child", parent);
    SceneObject* later = world.Create("later");
    tweens.LocalMove(child, {1, 1, 1}, {.duration = 0.1f}, Note("child"));
    tweens.Scale(later, 2, {.duration = 0.1f}, Note("later"));
    runtime.Step();
    world.Destroy(parent);  // between frames: seen at the next advance
    // Destroyed at the end-of-frame point, after this frame's advance: gone before the next one.
    runtime.Waits().WaitEndOfFrame(nullptr, [&] { world.Destroy(later); });
    runtime.Step();
    // The count must drop at once, without another advance, although the later object was
    // destroyed after this frame's advance.
    EXPECT_EQ(tweens.RunningCount(), 0);
    runtime.StepFrames(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, CompletionsMayChainKillAndRestart) {
    // A press: down to -0.05, then back up to 0, then done. A second tap in the middle stops the
    // first press (its completion never comes), puts the object back and starts a fresh press.
    SceneObject* o = world.Create("blocks");
    std::function<void(const char*)> press = [&](const char* name) {
        tweens.KillAll(o);
        o->SetLocalPosition({0, 0, 0});
        // The name is copied since the completion runs long after press has returned; the other
        // captures refer to objects that last for the whole test.
        tweens.LocalMoveZ(o, -0.05f, {.duration = 0.2f},
                          [&, name] { tweens.LocalMoveZ(o, 0, {.duration = 0.2f}, Note(name)); });
    };
    press("first");          // down in frames 1-12, up in 13-24
    runtime.StepFrames(15);  // the first press is on its way back up
    EXPECT_EQ(tweens.RunningCount(o), 1);
    press("second");  // down in frames 16-27, up in 28-39
    runtime.StepFrames(12);
    EXPECT_EQ(o->LocalPosition().z, -0.05f) << "the way down ended exactly";
    // Reaches frame 38, one short of the end. The empty log also shows that the first press, due
    // in frame 24, never completed.
    runtime.StepFrames(11);
    EXPECT_TRUE(log.empty());
    runtime.StepFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{"second 39"});
    EXPECT_EQ(o->LocalPosition().z, 0);
}

TEST_F(TweenTest, ACompletionThatKillsALaterTweenStopsItInTheSameFrame) {
    SceneObject* a = world.Create("a");
    SceneObject* b = world.Create("b");
    // Both tweens are due in frame 3. This one was made first, so its completion runs before b is
    // moved to its target, and b then stays short of 2 for good.
    tweens.Scale(a, 2, {.duration = 0.05f}, [&] { tweens.KillAll(b); });
    tweens.Scale(b, 2, {.duration = 0.05f}, Note("b"));
    runtime.StepFrames(5);
    EXPECT_TRUE(log.empty());
    EXPECT_NE(b->LocalScale().x, 2);
}

TEST_F(TweenTest, ACompletionThatStartsManyTweensLeavesTheRestOfTheWalkMoving) {
    // The first tween's completion starts far more tweens than the system has room for, so its
    // lists move in memory while the frame's walk is half way: the later tween must still move in
    // this frame, and every new one starts in the next.
    SceneObject* first = world.Create("first");
    SceneObject* later = world.Create("later");
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 600; ++i) crowd.push_back(world.Create("crowd"));
    tweens.LocalMove(first, {1, 0, 0}, {.duration = 1.0f / 60}, [&] {
        for (SceneObject* o : crowd) tweens.LocalMove(o, {0, 6, 0}, {.duration = 0.1f, .ease = Ease::Linear});
    });
    tweens.LocalMove(later, {0, 0, 6}, {.duration = 0.1f, .ease = Ease::Linear});
    runtime.Step();
    EXPECT_EQ(first->LocalPosition().x, 1);
    EXPECT_NEAR(later->LocalPosition().z, 1, kTweenEps) << "one frame of six along";
    EXPECT_EQ(tweens.RunningCount(), 601);
    EXPECT_EQ(crowd.back()->LocalPosition().y, 0) << "new tweens wait for the next frame";
    runtime.Step();
    EXPECT_NEAR(later->LocalPosition().z, 2, kTweenEps);
    // Six units over six frames, so one unit after the first frame. Checking the first and last of
    // the crowd covers both ends of the grown list.
    EXPECT_NEAR(crowd.front()->LocalPosition().y, 1, kTweenEps);
    EXPECT_NEAR(crowd.back()->LocalPosition().y, 1, kTweenEps);
}

}  // namespace
}  // namespace engine
