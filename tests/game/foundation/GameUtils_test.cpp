/*
 * Exercises the object helpers (child lookup, activation, creation, destruction) and the debug
 * printer against a live engine world. The fixture gives each test a fresh runtime and redirects
 * the engine's log into a list, so a test can check what was printed as well as what was returned.
 * Small marker components carry an id or count their own teardown, which makes lookups and
 * removals observable. Checks on finished destruction come after a runtime step.
 */
#include "game/foundation/GameUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/foundation/Debuger.h"

namespace game {
namespace {

struct Label : engine::ComponentOf<Label> {
    // The tests hand out ids from 1 upwards, which leaves 0 free to mean that no Label was found.
    int id = 0;
};
struct Tracked : engine::ComponentOf<Tracked> {
    // Must point at a live counter before the component is destroyed, because OnDestroy writes
    // through it without a null check.
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

// Captures the engine's log lines while it lives.
class LogCapture {
public:
    // SetSink hands back the sink it replaces, kept here so the destructor can reinstall it. The
    // new sink captures this, so the object has to stay at one address while it is installed.
    LogCapture() {
        previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            // The text is copied into a string because the view need not stay valid after the sink
            // returns.
            lines.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { engine::Log::SetSink(std::move(previous_)); }
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

private:
    engine::Log::Sink previous_;
};

class GameUtilsTest : public ::testing::Test {
protected:
    // Member order matters. The world reference needs the runtime built first, and the log,
    // declared last, is destroyed first, so the previous sink is back in place before the runtime
    // shuts down.
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    LogCapture log;

    Label* AddLabel(engine::SceneObject* o, int id) {
        auto* l = o->AddComponent<Label>();
        l->id = id;
        return l;
    }
};

TEST_F(GameUtilsTest, GetChildLogsAMissingChild) {
    engine::SceneObject* mainUI = world.Create("MainUI");
    engine::SceneObject* top = world.Create("Top", mainUI);
    engine::SceneObject* coin = world.Create("Coin", top);

    EXPECT_EQ(GameUtils::GetChild("Top/Coin", mainUI), coin);
    EXPECT_EQ(GameUtils::GetChild("Top", mainUI), top);
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(GameUtils::GetChild("Max", mainUI), nullptr);
    EXPECT_EQ(GameUtils::GetChild("Top/Gem", mainUI), nullptr);
    EXPECT_EQ(GameUtils::GetChild("Coin", mainUI), nullptr) << "a path, not a search";
    EXPECT_EQ(GameUtils::GetChild("Max", nullptr), nullptr);
    ASSERT_EQ(log.lines.size(), 3u) << "an absent object is not logged";
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, "MainUIis not find child of:Max");
    EXPECT_EQ(log.lines[1].text, "MainUIis not find child of:Top/Gem");
    EXPECT_EQ(log.lines[2].text, "MainUIis not find child of:Coin");
}

TEST_F(GameUtilsTest, GetChildOfAKind) {
    // Panel
    //   Money [1]  > Icon [2]
    //   Leaf [3]
    //   Bare                          (no Label, no children)
    //   Box        > Box [4]
    //   Deep       > X [5]
    //   Group      > Title [6] > Glyph [7]
    //              > Name [8]
    //              > Nested [9]
    //              > Sleeping [10]    (inactive)
    //   Double [11][12] > Child [13]
    engine::SceneObject* panel = world.Create("Panel");
    // Returns the new object so calls can nest: the inner call runs first and becomes the parent.
    // Labels are attached in list order, so for {11, 12} index 0 is 11 and index 1 is 12.
    auto make = [&](const char* name, engine::SceneObject* parent, std::vector<int> labels) {
        engine::SceneObject* o = world.Create(name, parent);
        for (int id : labels) AddLabel(o, id);
        return o;
    };
    engine::SceneObject* money = make("Money", panel, {1});
    make("Icon", money, {2});
    make("Leaf", panel, {3});
    make("Bare", panel, {});
    make("Box", make("Box", panel, {}), {4});
    make("X", make("Deep", panel, {}), {5});
    engine::SceneObject* group = make("Group", panel, {});
    make("Glyph", make("Title", group, {6}), {7});
    make("Name", group, {8});
    make("Nested", group, {9});
    // It gets its Label before being switched off, so a failed lookup comes from its inactive
    // state and not from a missing component.
    make("Sleeping", group, {10})->SetActive(false);
    make("Child", make("Double", panel, {11, 12}), {13});

    struct Case {
        const char* name;
        int index;
        int expected;  // the Label's id, 0 for none
        const char* why;
    };
    // Index 2 on Double shows the fallback: its own Labels are only 11 and 12, so the search
    // widens to 11, 12, 13. The third sits on Child, whose name is not "Double", and the result is
    // null.
    const Case cases[] = {
        {"Money", 0, 1, "has children and is named so: its own"},
        {"Leaf", 0, 3, "no children: its own"},
        {"Bare", 0, 0, "no children and none of its own"},
        {"Box", 0, 4, "none of its own: the first of it and below, named so"},
        {"Deep", 0, 0, "the first below is named otherwise"},
        {"Group/Title", 0, 0, "with children, a path never equals the object's name"},
        {"Group/Name", 0, 8, "a path to a leaf"},
        {"Nested", 0, 9, "not at the path: searched among the active objects below"},
        {"Sleeping", 0, 0, "not at the path and inactive"},
        {"Missing", 0, 0, "nowhere"},
        {"Double", 1, 12, "the index-th of its own"},
        {"Double", 2, 0, "the third of it and below is Child's"},
        {"Double", -1, 0, "no negative index"},
    };
    for (const Case& c : cases) {
        Label* found = GameUtils::GetChild<Label>(c.name, panel, c.index);
        EXPECT_EQ(found ? found->id : 0, c.expected) << c.name << " #" << c.index << ": " << c.why;
    }
    EXPECT_EQ(GameUtils::GetChild<Label>("Money", nullptr), nullptr);
    EXPECT_TRUE(log.lines.empty()) << "the kind form logs nothing";
}

TEST_F(GameUtilsTest, SetActiveOnlyChangesWhatDiffers) {
    engine::SceneObject* parent = world.Create("parent");
    engine::SceneObject* child = world.Create("child", parent);
    // Hiding the parent makes the child's own flag (true) differ from its effective state (false),
    // so the checks below can tell the two apart.
    parent->SetActive(false);
    GameUtils::SetActive(child, true);  // already active itself, though hidden by its parent
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    GameUtils::SetActive(child, false);
    EXPECT_FALSE(child->ActiveSelf());
    GameUtils::SetActive(child, false);
    EXPECT_FALSE(child->ActiveSelf());
    GameUtils::SetActive(nullptr, true);
}

TEST_F(GameUtilsTest, CreateAndDestroy) {
    engine::SceneObject* parent = world.Create("parent");
    // The offset gives the position check its meaning: a child left at local zero would read x = 5
    // in world space, not 0.
    parent->SetLocalPosition({5, 0, 0});
    engine::SceneObject* root = GameUtils::Create("root");
    engine::SceneObject* child = GameUtils::Create("child", parent);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(world.Find("/root"), root);
    EXPECT_EQ(world.Find("/parent/child"), child);
    EXPECT_EQ(child->Position().x, 0.0f) << "a new object sits at the world origin";

    int destroyed = 0;
    child->AddComponent<Tracked>()->destroyed = &destroyed;
    // A second component that must survive: after the removal exactly one is left, and it is this
    // Label.
    AddLabel(child, 1);
    GameUtils::DestoryT<Tracked>(child);
    EXPECT_EQ(child->GetComponent<Tracked>(), nullptr) << "gone from lookups at once";
    GameUtils::DestoryT<Tracked>(child);  // none left: nothing happens
    GameUtils::DestoryT<Tracked>(nullptr);
    // The teardown count is read after a step. It must be 1 even though the removal was requested
    // twice.
    runtime.Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(world.Find("/parent/child"), child) << "the object stays";
    EXPECT_EQ(child->Components().size(), 1u);
    EXPECT_NE(child->GetComponent<Label>(), nullptr);

    GameUtils::Destroy(parent);
    GameUtils::Destroy(nullptr);
    runtime.Step();
    EXPECT_EQ(world.Find("/parent"), nullptr);
    EXPECT_EQ(world.Find("/root"), root);
}

TEST_F(GameUtilsTest, DebugerIsSilentInTheReleasedGame) {
    // Turning the flag on stops the build here, before the silence checks below could fail at run
    // time.
    static_assert(!GameConfig::DEBUG_ENABLE, "the released game prints no debug output");
    Debuger::Log("a");
    Debuger::Log({"b", "c"});
    Debuger::Error("d");
    Debuger::Error({"e", "f"});
    EXPECT_TRUE(log.lines.empty());

    // Switched on, the pieces form one line.
    DebugerOf<true>::Log({"load - ", "Sounds/click"});
    // Naming the template argument exercises the printing form even though the game's own flag is
    // off.
    DebugerOf<true>::Error("bad");
    // Two calls, two lines: the pieces of the first are joined without an added separator, and the
    // space before "Sounds" comes from the first piece.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines[0].text, "load - Sounds/click");
    EXPECT_EQ(log.lines[1].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines[1].text, "bad");
}

}  // namespace
}  // namespace game
