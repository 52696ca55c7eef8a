// The frame's fixed order, the waits the scheduler builds on, and the UI's claim on a press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Writes its hook calls to a log shared by the test's recorders. AddRecorder sets the log pointer
// only after AddComponent returns, so this depends on Start not running inside AddComponent; the
// hooks first run in the following Step.
struct Recorder : ComponentOf<Recorder> {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Start() override { log->push_back(name + ".start"); }
    void Update() override { log->push_back(name + ".update"); }
    void OnDestroy() override { log->push_back(name + ".destroy"); }
};

// The framework builds a new fixture for each test, so every test begins with an empty log, an
// empty world and a clock that has run no frame.
class FrameTest : public ::testing::Test {
public:
    Recorder* AddRecorder(SceneObject* o, std::string name) {
        auto* r = o->AddComponent<Recorder>();
        r->log = &log;
        r->name = std::move(name);
        return r;
    }
    std::vector<std::string> log;  // before the runtime: components write to it while it tears down
    Runtime runtime;
    // Bound from the runtime, so it has to be declared after it: members are initialized in the
    // order of their declaration.
    World& world = runtime.GetWorld();
};

TEST_F(FrameTest, UpdatesRunInCreationOrderAndSkipInactive) {
    SceneObject* a = world.Create("a");
    SceneObject* b = world.Create("b");
    // The recorder on b is added first although a is the older object. That tells the two possible
    // orders apart: the hooks follow the creation of the components, not of the objects.
    AddRecorder(b, "b");
    AddRecorder(a, "a");
    SceneObject* child = world.Create("child", a);
    AddRecorder(child, "child");
    runtime.Step();
    // All three starts come before the first update, so starting is a pass of its own and not done
    // object by object.
    EXPECT_EQ(log, (std::vector<std::string>{"b.start", "a.start", "child.start", "b.update", "a.update",
                                             "child.update"}));
    log.clear();
    a->SetActive(false);
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"b.update"})) << "an inactive parent hides its subtree";
}

// Activity in the hierarchy follows every change of an object's own flag and of its place: each
// case starts from a tree that has run one frame, changes it, and checks the next frame's hooks
// and every object's activity.
TEST_F(FrameTest, ActivityFollowsFlagsReparentingAndCopies) {
    // The tree is a > b > c, all active, and beside it off > d, where off has its own flag cleared
    // and d is inactive only through it. Recorders sit on b, c and d; a and off show up only in
    // the activity string.
    struct Tree {
        SceneObject *a, *b, *c, *off, *d;
    };
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas capture nothing and get the world and the tree as
        // arguments.
        void (*change)(World&, Tree&);
        // The complete log of the one Step that follows the change, in order.
        std::vector<std::string> frame;
        const char* active;  // a b c off d, 1 when active in the hierarchy
    };
    // A start in an expected frame means a component that had never been active before: d when it
    // first becomes active, or the recorders of a copy. A copy keeps its object's own flag, so a
    // copy of off stays inactive under a, while a copy of d, whose own flag is on, starts there.
    // The activity strings describe the five originals, not the copies.
    const Case cases[] = {
        {"nothing changes", [](World&, Tree&) {}, {"b.update", "c.update"}, "11100"},
        {"ancestor off", [](World&, Tree& t) { t.a->SetActive(false); }, {}, "00000"},
        {"ancestor off and on again",
         [](World&, Tree& t) {
             // No frame runs in between, so the subtree is active again by the next Step and b and
             // c do not start a second time.
             t.a->SetActive(false);
             t.a->SetActive(true);
         },
         {"b.update", "c.update"},
         "11100"},
        {"own flag off stays off when an ancestor comes back",
         [](World&, Tree& t) {
             // Switching a back on restores b, but c is held by its own flag, which gives 11000.
             t.c->SetActive(false);
             t.a->SetActive(false);
             t.a->SetActive(true);
         },
         {"b.update"},
         "11000"},
        {"inactive subtree under an active parent",
         [](World&, Tree& t) { t.d->SetParent(t.a); },
         {"d.start", "b.update", "c.update", "d.update"},
         "11101"},
        {"under an active parent and back",
         [](World&, Tree& t) {
             // d is active only between these two calls. Starting is done by Step, which finds d
             // inactive again, so no d.start appears.
             t.d->SetParent(t.a);
             t.d->SetParent(t.off);
         },
         {"b.update", "c.update"},
         "11100"},
        {"inactive subtree made a root",
         [](World&, Tree& t) { t.d->SetParent(nullptr); },
         {"d.start", "b.update", "c.update", "d.update"},
         "11101"},
        {"active subtree under an inactive parent",
         [](World&, Tree& t) { t.b->SetParent(t.off); },
         {},
         "10000"},
        {"inactive parent switched on and off within the frame",
         [](World&, Tree& t) {
             // The same holds when the parent's flag changes instead of d's place: d is not
             // started by a moment of activity between frames.
             t.off->SetActive(true);
             t.off->SetActive(false);
         },
         {"b.update", "c.update"},
         "11100"},
        {"inactive parent switched on",
         [](World&, Tree& t) { t.off->SetActive(true); },
         {"d.start", "b.update", "c.update", "d.update"},
         "11111"},
        {"copy under an inactive parent",
         [](World& w, Tree& t) { w.Instantiate(*t.b, t.off); },
         {"b.update", "c.update"},
         "11100"},
        {"copy under an active parent",
         [](World& w, Tree& t) { w.Instantiate(*t.b, t.a); },
         {"b.start", "c.start", "b.update", "c.update", "b.update", "c.update"},
         "11100"},
        {"copy of an inactive tree under an active parent",
         [](World& w, Tree& t) { w.Instantiate(*t.off, t.a); },
         {"b.update", "c.update"},
         "11100"},
        {"copy of an inactive tree's active child under an active parent",
         [](World& w, Tree& t) { w.Instantiate(*t.d, t.a); },
         {"d.start", "b.update", "c.update", "d.update"},
         "11100"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (SceneObject* root : world.Roots()) world.Destroy(root);
        // Destroyed objects go at the end of a frame, so it takes a Step to get rid of the
        // previous case's tree. Their destroy entries land in the log, which is why it is cleared
        // only afterwards.
        runtime.Step();
        log.clear();
        Tree t;
        t.a = world.Create("a");
        t.b = world.Create("b", t.a);
        t.c = world.Create("c", t.b);
        t.off = world.Create("off");
        t.off->SetActive(false);
        t.d = world.Create("d", t.off);
        AddRecorder(t.b, "b");
        AddRecorder(t.c, "c");
        AddRecorder(t.d, "d");
        // Gets the starts of b and c over with. After this a b.start or c.start can come only from
        // a copy, and d is still waiting for its first start.
        runtime.Step();
        EXPECT_EQ(log, (std::vector<std::string>{"b.start", "c.start", "b.update", "c.update"}));
        log.clear();
        k.change(world, t);
        std::string active;
        // Read before the next Step: a change must show in the activity at once, not from the next
        // frame on. The order of this list fixes the positions in the string.
        for (SceneObject* o : {t.a, t.b, t.c, t.off, t.d}) active += o->ActiveInHierarchy() ? '1' : '0';
        EXPECT_EQ(active, k.active);
        runtime.Step();
        EXPECT_EQ(log, k.frame);
    }
    log.clear();
}

// The frame walks only classes with an Update of their own: one taken from a base between the class
// and Component, or one declared private, is still theirs; a class without one still starts.
struct LoggingBase : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Update() override { log->push_back(name + ".update"); }
};
// Has no Update in its own body; the one it runs comes from LoggingBase, which is named as the
// second argument and stands between this class and Component.
struct Inherits : ComponentOf<Inherits, LoggingBase> {};
struct Private : ComponentOf<Private> {
    std::vector<std::string>* log = nullptr;

private:
    // Access does not affect virtual dispatch, so a call through the base class still arrives
    // here.
    void Update() override { log->push_back("private.update"); }
};
struct NoUpdate : ComponentOf<NoUpdate> {
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("plain.start"); }
};

TEST_F(FrameTest, EveryUpdateRunsWhereverTheClassGotIt) {
    SceneObject* o = world.Create("o");
    auto* inherits = o->AddComponent<Inherits>();
    inherits->log = &log;
    inherits->name = "inherited";
    o->AddComponent<NoUpdate>()->log = &log;
    o->AddComponent<Private>()->log = &log;
    AddRecorder(o, "own");
    runtime.Step();
    // The updates follow the order in which the components were added. NoUpdate leaves its start
    // and nothing else; Inherits and Private have no Start to log.
    EXPECT_EQ(log, (std::vector<std::string>{"plain.start", "own.start", "inherited.update", "private.update",
                                             "own.update"}));
    // A copy walks the same way.
    log.clear();
    // The copy writes to the same log under the same names. Only its components start, and its
    // three updates come after those of the original, since they were created later.
    world.Instantiate(*o);
    runtime.Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"plain.start", "own.start", "inherited.update", "private.update",
                                        "own.update", "inherited.update", "private.update", "own.update"}));
}

TEST_F(FrameTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : ComponentOf<Spawner> {
        FrameTest* test = nullptr;
        bool done = false;
        void Update() override {
            // Without this guard every frame would add another recorder.
            if (done) return;
            done = true;
            test->AddRecorder(Owner(), "late");
        }
    };
    SceneObject* o = world.Create("o");
    o->AddComponent<Spawner>()->test = this;
    runtime.Step();
    // The recorder was added during the updates, when this frame's starts were already over, so it
    // has neither started nor updated.
    EXPECT_TRUE(log.empty());
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"late.start", "late.update"}));
}

TEST_F(FrameTest, WaitsResumeAtTheirStepsOfTheFrame) {
    // Timed waits resume after the updates (step 5), end-of-frame waits last (step 7), and a
    // destroyed object is still there at step 7 and gone only after it.
    SceneObject* host = world.Create("host");
    SceneObject* doomed = world.Create("doomed");
    AddRecorder(doomed, "doomed");
    struct Driver : ComponentOf<Driver> {
        FrameTest* t = nullptr;
        SceneObject* doomed = nullptr;
        void Update() override {
            // The first Step is frame 1 and only gets the starts done; everything under test
            // happens in frame 2.
            if (GetRuntime().Clock().FrameCount() != 2) return;
            t->log.push_back("update");
            auto& waits = GetRuntime().Waits();
            // Entered before the timed wait on purpose: the log shows the timed one first, so the
            // step of the frame decides and not the order of entry.
            waits.WaitEndOfFrame(Owner(), [this] {
                t->log.push_back(std::string("eof, doomed destroyed=") +
                                 (doomed->IsDestroyed() ? "yes" : "no"));
            });
            // Zero seconds have already passed when the timed waits are looked at, so this resumes
            // in the same frame.
            waits.WaitSeconds(Owner(), 0.0f, [this] { t->log.push_back("timed"); });
            // Marks the object at once, so IsDestroyed is true at the end of the frame, while
            // OnDestroy runs only after the end-of-frame waits.
            GetRuntime().GetWorld().Destroy(doomed);
        }
    };
    auto* d = host->AddComponent<Driver>();
    d->t = this;
    d->doomed = doomed;
    runtime.Step();
    log.clear();
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"doomed.update", "update", "timed", "eof, doomed destroyed=yes",
                                             "doomed.destroy"}));
    EXPECT_EQ(world.Find("doomed"), nullptr);
}

TEST_F(FrameTest, EndOfFrameWaitEnteredAtEndOfFrameResumesNextFrame) {
    SceneObject* host = world.Create("host");
    std::vector<std::int64_t> frames;
    // Captures itself by reference so that it can enter itself again; it must therefore outlive
    // the last resume.
    std::function<void()> again = [&] {
        frames.push_back(runtime.Clock().FrameCount());
        if (frames.size() < 3) runtime.Waits().WaitEndOfFrame(host, again);
    };
    runtime.Waits().WaitEndOfFrame(host, again);
    runtime.StepFrames(5);
    // Waits entered in frames 1 and 2 resume one frame later, and the third call enters none, so
    // frames 4 and 5 add nothing. A walk that also took waits entered during it would give 1, 1,
    // 1.
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(WaitQueueTest, TimedWaitEndsInFirstFrameWithEnoughGameTime) {
    // Cases: seconds to wait -> frame (1/60 s each) in which it resumes, entered before frame 1.
    struct Case {
        float seconds;
        std::int64_t frame;
    };
    // A frame adds about 0.0167 s. So 0.02 s is not reached after one frame but is after two
    // (0.0333 s), and 0.5 s takes 30 frames. A wait of exactly one frame's length ends in frame 1.
    for (Case c : {Case{0.0f, 1}, Case{1.0f / 60.0f, 1}, Case{0.02f, 2}, Case{0.5f, 30}, Case{1.0f, 60}}) {
        Runtime runtime;
        SceneObject* host = runtime.GetWorld().Create("host");
        // Stays -1 if the wait never resumes, which matches no expected frame.
        std::int64_t resumed = -1;
        runtime.Waits().WaitSeconds(host, c.seconds, [&] { resumed = runtime.Clock().FrameCount(); });
        runtime.StepFrames(70);
        EXPECT_EQ(resumed, c.frame) << c.seconds << " s";
    }
}

TEST_F(FrameTest, WaitsOfInactiveOrDestroyedHostsAreDropped) {
    SceneObject* asleep = world.Create("asleep");
    SceneObject* gone = world.Create("gone");
    int calls = 0;
    runtime.Waits().WaitEndOfFrame(asleep, [&] { ++calls; });
    runtime.Waits().WaitSeconds(gone, 0.1f, [&] { ++calls; });
    asleep->SetActive(false);
    world.Destroy(gone);
    // The 0.1 s wait would be due after about 6 frames, so 20 frames rule out that it was merely
    // not due yet.
    runtime.StepFrames(20);
    EXPECT_EQ(calls, 0);
    // The waits have left the queue, rather than being kept until their host wakes up.
    EXPECT_EQ(runtime.Waits().PendingCount(), 0u);
}

TEST(InputTest, PressOverUiIsHiddenFromTheWorldUntilLifted) {
    Input input;
    // Everything with y above 1000 counts as UI.
    input.SetUiHitTest([](Vector2 p) { return p.y > 1000; });
    struct Frame {
        bool pressed;
        Vector2 at;
        bool down, held, up;  // as the world sees them
    };
    // One continuous sequence for a single Input: each row depends on the rows before it. Where
    // the press begins decides who owns it until the lift, so the last row reports an up to the
    // world although the pointer is over the UI by then.
    const Frame frames[] = {
        {true, {10, 1500}, false, false, false},  // press on the UI
        {true, {10, 100}, false, false, false},   // dragged off the UI: still the UI's press
        {false, {10, 100}, false, false, false},  // lifted
        {true, {10, 100}, true, true, false},     // a new press on the world
        {true, {10, 1500}, false, true, false},   // moving over the UI does not steal it
        {false, {10, 1500}, false, false, true},
    };
    for (const Frame& f : frames) {
        input.BeginFrame(f.pressed, f.at);
        EXPECT_EQ(input.GetMouseButtonDown(), f.down);
        EXPECT_EQ(input.GetMouseButton(), f.held);
        EXPECT_EQ(input.GetMouseButtonUp(), f.up);
    }
}

TEST(RuntimeTest, InstancesArePerRuntime) {
    struct Counter {
        int value = 0;
    };
    {
        Runtime first;
        first.Get<Counter>().value = 5;
        EXPECT_EQ(&first.Get<Counter>(), first.Find<Counter>());
    }
    Runtime second;
    // Has to come before the Get below: Find only looks, while Get creates the instance when there
    // is none.
    EXPECT_EQ(second.Find<Counter>(), nullptr);
    EXPECT_EQ(second.Get<Counter>().value, 0) << "a fresh runtime starts with fresh instances";
}

}  // namespace
}  // namespace engine
