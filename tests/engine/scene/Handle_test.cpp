// Handles to scene objects and components: valid through the frame of the destruction, empty
// once the object is freed, never revived by a new object in the same slot; destroy listener
// tokens that unregister.

#include "engine/scene/Handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Has no data or hooks; it is just a second component type beside Text.
struct Mark : ComponentOf<Mark> {};

struct HandleTest : ::testing::Test {
    Runtime runtime;
    // Bound to the runtime's world, so runtime has to be declared first.
    World& world = runtime.GetWorld();
};

TEST_F(HandleTest, AnObjectHandleEmptiesWhenTheObjectIsFreedAndStaysEmpty) {
    SceneObject* panel = world.Create("panel");
    SceneObject* child = world.Create("child", panel);
    // A handle is made straight from a raw pointer. Get gives that pointer back for as long as the
    // object exists.
    Handle<SceneObject> panelHandle = panel;
    Handle<SceneObject> childHandle = child;
    EXPECT_EQ(panelHandle.Get(), panel);
    EXPECT_EQ(childHandle->Name(), "child");

    world.Destroy(panel);
    EXPECT_EQ(panelHandle.Get(), panel) << "still there until the end of the frame";
    runtime.Step();
    EXPECT_EQ(panelHandle.Get(), nullptr);
    EXPECT_EQ(childHandle.Get(), nullptr) << "a child goes with its parent";

    // New objects take the freed slots; the old handles must not name them.
    std::vector<SceneObject*> fresh;
    // Two slots were freed, by panel and child, so eight new objects are enough to take them again
    // if slots are reused.
    for (int i = 0; i < 8; ++i) fresh.push_back(world.Create("fresh"));
    EXPECT_EQ(panelHandle.Get(), nullptr);
    EXPECT_EQ(childHandle.Get(), nullptr);
    Handle<SceneObject> freshHandle = fresh.front();
    EXPECT_EQ(freshHandle.Get(), fresh.front());
    // SameAs must tell the two apart even if the new object sits in the old one's slot.
    EXPECT_FALSE(freshHandle.SameAs(panelHandle));
}

// Covers both ways a component can go: removed alone from a, and together with its object b.
TEST_F(HandleTest, AComponentHandleEmptiesWithItsComponentOrItsObject) {
    SceneObject* a = world.Create("a");
    SceneObject* b = world.Create("b");
    Handle<Text> text = a->AddComponent<Text>();
    Handle<Mark> markOnA = a->AddComponent<Mark>();
    Handle<Mark> markOnB = b->AddComponent<Mark>();
    ASSERT_NE(text.Get(), nullptr);
    text->text = "$5";
    EXPECT_EQ(a->GetComponent<Text>()->text, "$5");

    // Only Mark is destroyed here, so the Text on the same object must keep its handle.
    world.DestroyComponent(a->GetComponent<Mark>());
    runtime.Step();
    EXPECT_EQ(markOnA.Get(), nullptr) << "the component went alone";
    EXPECT_NE(text.Get(), nullptr) << "its object and the other components stay";

    world.Destroy(b);
    runtime.Step();
    EXPECT_EQ(markOnB.Get(), nullptr);
    a->AddComponent<Mark>();  // may take a freed slot
    EXPECT_EQ(markOnA.Get(), nullptr);
    EXPECT_EQ(markOnB.Get(), nullptr);
}

// If a copy shared its original's slots, destroying the original would empty the handles to the
// copy too.
TEST_F(HandleTest, CopiedTreesGetTheirOwnSlots) {
    SceneObject* templ = world.Create("templ");
    templ->AddComponent<Mark>();
    Handle<SceneObject> original = templ;
    SceneObject* copy = world.Instantiate(*templ);
    Handle<SceneObject> copyHandle = copy;
    Handle<Mark> copyMark = copy->GetComponent<Mark>();
    world.Destroy(templ);
    runtime.Step();
    EXPECT_EQ(original.Get(), nullptr);
    EXPECT_EQ(copyHandle.Get(), copy);
    EXPECT_EQ(copyMark.Get(), copy->GetComponent<Mark>());
}

TEST_F(HandleTest, EmptyHandlesResolveToNull) {
    Handle<SceneObject> none;
    Handle<Text> noText = nullptr;
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(noText.Get(), nullptr);
    Handle<SceneObject> reset = world.Create("x");
    reset = nullptr;
    EXPECT_EQ(reset.Get(), nullptr);
    // A handle that was never set and one that was set and then cleared count as the same,
    // although the object "x" still exists.
    EXPECT_TRUE(none.SameAs(reset));
}

TEST_F(HandleTest, ADroppedOrResetTokenUnregistersItsListener) {
    int heardA = 0, heardB = 0;
    // Held through a pointer so the test can destroy the token at a chosen moment. The listener
    // stays registered for as long as the token lives.
    auto tokenA =
        std::make_unique<World::ListenerToken>(world.AddDestroyListener([&](SceneObject*) { ++heardA; }));
    World::ListenerToken tokenB = world.AddDestroyListener([&](SceneObject*) { ++heardB; });
    world.Destroy(world.Create("one"));
    runtime.Step();
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 1);

    tokenA.reset();
    world.Destroy(world.Create("two"));
    runtime.Step();
    EXPECT_EQ(heardA, 1) << "dropped";
    EXPECT_EQ(heardB, 2);

    // Ends the registration while the token itself stays alive, unlike tokenA, which was
    // destroyed.
    tokenB.Reset();
    world.Destroy(world.Create("three"));
    runtime.Step();
    EXPECT_EQ(heardB, 2) << "reset";
}

TEST_F(HandleTest, AListenerMayUnregisterItselfWhileTheListenersRun) {
    int heard = 0, other = 0;
    World::ListenerToken self;
    // The callback refers to self, so self is declared first and assigned afterwards. Reset then
    // removes the listener from the list that is being walked at that moment.
    self = world.AddDestroyListener([&](SceneObject*) {
        ++heard;
        self.Reset();
    });
    World::ListenerToken keep = world.AddDestroyListener([&](SceneObject*) { ++other; });
    world.Destroy(world.Create("a"));
    world.Destroy(world.Create("b"));
    // Both objects are freed in this one frame. The first listener hears one of them and is gone,
    // while the one registered after it must still hear both, so the removal may not make the walk
    // skip it.
    runtime.Step();
    EXPECT_EQ(heard, 1) << "gone after its first call, within the same walk";
    EXPECT_EQ(other, 2);
}

TEST(HandleTokenTest, ATokenMayOutliveItsWorld) {
    // Declared outside the inner block, so the runtime and its world are destroyed first and the
    // token is left holding a registration in a world that has gone.
    World::ListenerToken token;
    {
        Runtime runtime;
        token = runtime.GetWorld().AddDestroyListener([](SceneObject*) {});
    }
    token.Reset();  // nothing to unregister from, and nothing touched
    SUCCEED();
}

}  // namespace
}  // namespace engine
