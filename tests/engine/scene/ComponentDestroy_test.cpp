/*
 * Checks that destroying a component is deferred: it is hidden from lookups at once, but OnDestroy
 * and the removal come at the end of the frame. The probes write each hook to one log, whose exact
 * order the tests compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

struct DestroyProbe : ComponentOf<DestroyProbe> {
    // Update and OnDestroy use this without a null check, so it must be set before the first
    // frame; Add does that.
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool destroySelfOnUpdate = false;
    void Update() override {
        log->push_back(name + ".update");
        if (destroySelfOnUpdate) GetRuntime().GetWorld().DestroyComponent(this);
    }
    void OnDestroy() override { log->push_back(name + ".destroy"); }
};

struct ComponentDestroyTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the runtime: OnDestroy writes to it at teardown
    Runtime runtime;
    // Declared after runtime, because members are initialised in order and this one needs the
    // finished runtime.
    World& world = runtime.GetWorld();
    DestroyProbe* Add(SceneObject* o, const std::string& name) {
        auto* p = o->AddComponent<DestroyProbe>();
        p->log = &log;
        p->name = name;
        return p;
    }
};

TEST_F(ComponentDestroyTest, OneComponentGoesAtTheEndOfTheFrameAndTheObjectStays) {
    SceneObject* o = world.Create("o");
    DestroyProbe* a = Add(o, "a");
    Add(o, "b");
    a->destroySelfOnUpdate = true;
    runtime.Step();
    // b still updates after a has asked to go, and a.destroy comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "a.destroy"}));
    EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_EQ(o->GetComponent<DestroyProbe>()->name, "b");
    log.clear();
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"b.update"}));
}

TEST_F(ComponentDestroyTest, ComponentAndThenItsObjectInOneFrame) {
    SceneObject* o = world.Create("o");
    DestroyProbe* a = Add(o, "a");
    world.DestroyComponent(a);
    // Asking twice, and then destroying the object as well, must still give a single OnDestroy.
    world.DestroyComponent(a);
    EXPECT_EQ(o->GetComponent<DestroyProbe>(), nullptr) << "hidden at once";
    world.Destroy(o);
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.destroy"}));
    EXPECT_EQ(world.Find("o"), nullptr);
}

}  // namespace
}  // namespace engine
