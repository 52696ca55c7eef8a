// When components start and when they go: components wait for their first Start in creation order,
// whether they were made during another's Start or Update, woken by an object switched on, or
// destroyed before they ever ran; destroying a parent takes its subtree in the same sweep.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

struct Hooks : ComponentOf<Hooks> {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void(Hooks&)> onStart, onUpdate, onDestroy;
    void Start() override {
        log->push_back(name + ".start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        log->push_back(name + ".update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        log->push_back(name + ".destroy");
        if (onDestroy) onDestroy(*this);
    }
};

struct StartQueueTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the runtime: OnDestroy writes to it at teardown
    Runtime runtime;
    World& world = runtime.GetWorld();

    Hooks* Add(SceneObject* o, std::string name) {
        auto* h = o->AddComponent<Hooks>();
        h->log = &log;
        h->name = std::move(name);
        return h;
    }
    // The hooks of one frame, then a clean log for the next.
    std::vector<std::string> Frame() {
        log.clear();
        runtime.Step();
        std::vector<std::string> frame = std::move(log);
        log.clear();
        return frame;
    }
    using Log = std::vector<std::string>;
};

TEST_F(StartQueueTest, MadeDuringAStartStartsInTheSameWalkAndUpdatesNextFrame) {
    SceneObject* o = world.Create("o");
    Add(o, "a")->onStart = [this](Hooks& self) { Add(self.Owner(), "made"); };
    Add(o, "b");
    EXPECT_EQ(Frame(), (Log{"a.start", "b.start", "made.start", "a.update", "b.update"}));
    EXPECT_EQ(Frame(), (Log{"a.update", "b.update", "made.update"}));
}

TEST_F(StartQueueTest, MadeDuringAnUpdateStartsNextFrame) {
    SceneObject* o = world.Create("o");
    bool made = false;
    Add(o, "a")->onUpdate = [&](Hooks& self) {
        if (!made) Add(self.Owner(), "made");
        made = true;
    };
    EXPECT_EQ(Frame(), (Log{"a.start", "a.update"}));
    EXPECT_EQ(Frame(), (Log{"made.start", "a.update", "made.update"}));
}

// A component whose object is off when its turn comes starts in the first frame its object is
// active, in creation order among the others starting then, not in the order they were woken.
TEST_F(StartQueueTest, ObjectOffBeforeItsFirstFrameStartsWhenSwitchedOnInCreationOrder) {
    SceneObject* first = world.Create("first");
    SceneObject* second = world.Create("second");
    Add(first, "first");
    Add(second, "second");
    first->SetActive(false);
    second->SetActive(false);
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(Frame(), Log{}) << "nothing starts while they are off";
    second->SetActive(true);
    first->SetActive(true);
    Add(world.Create("later"), "later");
    EXPECT_EQ(Frame(), (Log{"first.start", "second.start", "later.start", "first.update", "second.update",
                            "later.update"}));
}

// Switched on by the Start of another component in the same walk: one made after the switcher still
// starts in this frame, one made before it waits for the next (the walk has passed it).
TEST_F(StartQueueTest, SwitchedOnByAnotherStartAheadOrBehindTheWalk) {
    SceneObject* behindObject = world.Create("behind");
    Add(behindObject, "behind");
    behindObject->SetActive(false);
    SceneObject* switcher = world.Create("switcher");
    SceneObject* aheadObject = world.Create("ahead");
    aheadObject->SetActive(false);
    Add(switcher, "switcher")->onStart = [&](Hooks&) {
        behindObject->SetActive(true);
        aheadObject->SetActive(true);
    };
    Add(aheadObject, "ahead");
    EXPECT_EQ(Frame(), (Log{"switcher.start", "ahead.start", "switcher.update", "ahead.update"}));
    EXPECT_EQ(Frame(), (Log{"behind.start", "behind.update", "switcher.update", "ahead.update"}));
}

TEST_F(StartQueueTest, DisabledComponentStartsOnceEnabledAndItsObjectActive) {
    SceneObject* o = world.Create("o");
    Hooks* h = Add(o, "h");
    h->SetEnabled(false);
    EXPECT_EQ(Frame(), Log{});
    o->SetActive(false);
    h->SetEnabled(true);
    EXPECT_EQ(Frame(), Log{}) << "enabled, but its object is off";
    o->SetActive(true);
    EXPECT_EQ(Frame(), (Log{"h.start", "h.update"}));
    h->SetEnabled(false);
    EXPECT_EQ(Frame(), Log{});
    h->SetEnabled(true);
    EXPECT_EQ(Frame(), Log{"h.update"}) << "a component starts once";

    Hooks* g = Add(o, "g");
    g->SetEnabled(false);
    EXPECT_EQ(Frame(), Log{"h.update"});
    g->SetEnabled(true);
    EXPECT_EQ(Frame(), (Log{"g.start", "h.update", "g.update"})) << "enabled on an active object";
}

TEST_F(StartQueueTest, ReparentedUnderAnActiveParentStartsThen) {
    SceneObject* off = world.Create("off");
    off->SetActive(false);
    SceneObject* deep = world.Create("deep", world.Create("mid", off));
    Add(deep, "deep");
    EXPECT_EQ(Frame(), Log{});
    deep->Parent()->SetParent(world.Create("on"));
    EXPECT_EQ(Frame(), (Log{"deep.start", "deep.update"}));
}

// Destroyed before it ever started: no Start, no Update, only its OnDestroy, whether it waited in
// the queue, slept on an inactive object or was destroyed by an earlier Start of the same walk.
TEST_F(StartQueueTest, DestroyedBeforeItStartedNeverStarts) {
    struct Case {
        const char* name;
        void (*arrange)(StartQueueTest&);
        Log frames;  // the next two frames, joined
    };
    const Case cases[] = {
        {"destroyed in its first frame, before the walk",
         [](StartQueueTest& t) { t.world.DestroyComponent(t.Add(t.world.Create("o"), "victim")); },
         {"victim.destroy"}},
        {"its object destroyed before the walk",
         [](StartQueueTest& t) {
             SceneObject* o = t.world.Create("o");
             t.Add(o, "victim");
             t.world.Destroy(o);
         },
         {"victim.destroy"}},
        {"destroyed by the Start of one made before it",
         [](StartQueueTest& t) {
             Hooks* killer = t.Add(t.world.Create("killer"), "killer");
             Hooks* victim = t.Add(t.world.Create("o"), "victim");
             killer->onStart = [&t, victim](Hooks&) { t.world.DestroyComponent(victim); };
         },
         {"killer.start", "killer.update", "victim.destroy", "killer.update"}},
        {"asleep on an inactive object, destroyed, then the object switched on",
         [](StartQueueTest& t) {
             SceneObject* o = t.world.Create("o");
             Hooks* victim = t.Add(o, "victim");
             o->SetActive(false);
             t.runtime.Step();
             t.world.DestroyComponent(victim);
             o->SetActive(true);
         },
         {"victim.destroy"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (SceneObject* root : world.Roots()) world.Destroy(root);
        runtime.Step();
        log.clear();
        k.arrange(*this);
        Log frames = Frame();
        for (const std::string& line : Frame()) frames.push_back(line);
        EXPECT_EQ(frames, k.frames);
    }
}

// Destroying a parent marks its whole subtree at once; the sweep at the end of the frame gives every
// component its OnDestroy in creation order, then tells the listeners of each object in creation
// order, then frees them. An OnDestroy that destroys another object sends that one in the same sweep.
TEST_F(StartQueueTest, DestroyOfAParentTakesItsSubtreeInOneSweep) {
    SceneObject* keep = world.Create("keep");
    SceneObject* parent = world.Create("parent", keep);
    SceneObject* child = world.Create("child", parent);
    SceneObject* grandchild = world.Create("grandchild", child);
    SceneObject* bystander = world.Create("bystander");
    SceneObject* sideEffect = world.Create("sideEffect");
    Add(grandchild, "grandchild");
    Add(parent, "parent")->onDestroy = [&](Hooks&) { world.Destroy(sideEffect); };
    Add(child, "child");
    Add(bystander, "bystander");
    Add(sideEffect, "sideEffect");
    std::vector<std::string> freed;
    World::ListenerToken token =
        world.AddDestroyListener([&](SceneObject* o) { freed.push_back(o->Name()); });
    Handle<SceneObject> grandchildHandle = grandchild;
    Frame();

    world.Destroy(parent);
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_TRUE(grandchild->IsDestroyed());
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_EQ(grandchild->GetComponent<Hooks>(), nullptr) << "hidden from lookups at once";
    EXPECT_EQ(Frame(), (Log{"bystander.update", "sideEffect.update", "grandchild.destroy", "parent.destroy",
                            "child.destroy", "sideEffect.destroy"}));
    EXPECT_EQ(freed, (std::vector<std::string>{"parent", "child", "grandchild", "sideEffect"}));
    EXPECT_EQ(grandchildHandle.Get(), nullptr);
    EXPECT_EQ(keep->ChildCount(), 0);
    EXPECT_EQ(world.Find("sideEffect"), nullptr);
    EXPECT_EQ(world.ObjectCount(), 2u);
    EXPECT_EQ(Frame(), Log{"bystander.update"});
    freed.clear();
    token.Reset();
}

}  // namespace
}  // namespace engine
