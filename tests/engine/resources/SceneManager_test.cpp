/*
 * Steps a runtime frame by frame to pin down when a scene load shows its effects. An asynchronous
 * load climbs to 0.9 in two frames and swaps the scenes in a later one, once it is allowed to and
 * the loads asked for earlier have activated. The swap destroys the old scene's objects except
 * persistent roots, creates the new ones and then calls the loaded listeners. A load that fails
 * stays below 0.9 and leaves the world as it was. The fixture writes two small scenes, and a
 * component in each records its hooks in a shared list.
 */
#include "engine/resources/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "tests/engine/resources/TempAssets.h"

namespace engine {
namespace {

// Records its hooks, to see when a scene's objects come alive.
struct Probe : ComponentOf<Probe> {
    // The loader builds the probes from the scene file, so a test cannot hand its list to each
    // one; they reach it through this static pointer. While it is null, Note records nothing.
    static inline std::vector<std::string>* log = nullptr;
    void OnCreate() override { Note("create"); }
    void Start() override { Note("start"); }
    void OnDestroy() override { Note("destroy"); }
    void Note(const char* what) {
        if (log) log->push_back(std::string(what) + " " + Owner()->Name());
    }
};

class SceneManagerTest : public ::testing::Test {
protected:
    // Boot has a persistent root and an ordinary one, so a change of scene shows both outcomes.
    // Probe must be registered before either scene is loaded, because both files name it.
    SceneManagerTest() {
        assets.Write("scenes/Boot.json", R"json({"objects": [
            {"name": "Launcher", "persistent": true, "children": [{"name": "Sounds"}]},
            {"name": "PreLoading", "components": [{"type": "Probe"}]}
        ]})json");
        assets.Write("scenes/Game.json", R"json({"objects": [
            {"name": "model_game", "components": [{"type": "Probe"}], "children": [{"name": "KeyboardSlots"}]},
            {"name": "UIManager"}
        ]})json");
        RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        runtime = std::make_unique<Runtime>(std::move(desc));
        runtime->GetResources().Components().Register<Probe>("Probe");
        Probe::log = &hooks;
        previousSink = Log::SetSink([](LogLevel, std::string_view) {});
    }
    // The runtime goes first, while hooks still exists, because destroying it can run OnDestroy on
    // the probes. Left to the members' own order, hooks would die before the runtime and the
    // probes would write into a dead vector.
    ~SceneManagerTest() override {
        runtime.reset();
        Probe::log = nullptr;
        Log::SetSink(previousSink);
    }

    testing::TempAssets assets;
    std::unique_ptr<Runtime> runtime;
    std::vector<std::string> hooks;
    Log::Sink previousSink;
};

TEST_F(SceneManagerTest, HeldActivationStopsAtNinetyPercentAndKeepsTheOldScene) {
    World& world = runtime->GetWorld();
    ASSERT_TRUE(runtime->Scenes().LoadScene("Boot"));
    EXPECT_EQ(runtime->Scenes().ActiveSceneName(), "Boot");
    std::vector<std::string> loadedCalls;
    runtime->Scenes().AddSceneLoadedListener([&](const std::string& name) {
        // Called after the swap: the new scene can already be found.
        loadedCalls.push_back(name + (world.Find("/model_game") ? " found" : " missing"));
    });

    auto op = runtime->Scenes().LoadSceneAsync("Game");
    // Set before the first frame is stepped. The load makes no progress until then, so it cannot
    // activate before the flag is off.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->Progress(), 0);
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        runtime->Step();
        progress.push_back(op->Progress());
    }
    // The first frame brings 0.3 and the second 0.9. The other four show that a held load stays
    // exactly there, so code can wait for 0.9 before it allows activation.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->IsDone());
    EXPECT_NE(world.Find("/PreLoading"), nullptr) << "held back: the old scene still runs";
    EXPECT_EQ(world.Find("/model_game"), nullptr);
    EXPECT_TRUE(loadedCalls.empty());

    // Drops the hooks recorded while Boot was running, leaving just those of the swap.
    hooks.clear();
    op->allowSceneActivation = true;
    runtime->Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(runtime->Scenes().ActiveSceneName(), "Game");
    EXPECT_EQ(loadedCalls, (std::vector<std::string>{"Game found"}));
    EXPECT_EQ(world.Find("/PreLoading"), nullptr) << "the old scene's objects are gone";
    EXPECT_NE(world.Find("/Launcher/Sounds"), nullptr) << "a persistent root survives with its children";
    EXPECT_NE(world.Find("/model_game/KeyboardSlots"), nullptr);
    // The old scene is destroyed before the new one is created, within one frame. No start is
    // listed yet, as it comes with the next step.
    EXPECT_EQ(hooks, (std::vector<std::string>{"destroy PreLoading", "create model_game"}));
    runtime->Step();
    EXPECT_EQ(hooks.back(), "start model_game") << "the new scene starts in the next frame";

    // The persistent flag came from the file and lasts through a second change too.
    ASSERT_TRUE(runtime->Scenes().LoadScene("Game"));
    EXPECT_NE(world.Find("/Launcher"), nullptr);
    // The three are Launcher, model_game and UIManager. Loading Game over itself replaces its two
    // roots; if they were added again there would be five.
    EXPECT_EQ(world.Roots().size(), 3u);
}

TEST_F(SceneManagerTest, ActivationAllowedFromTheStartFinishesOnTheThirdFrame) {
    World& world = runtime->GetWorld();
    SceneObject* keeper = world.Create("Keeper");
    keeper->SetPersistent(true);
    world.Create("Temporary");
    auto op = runtime->Scenes().LoadSceneAsync("Game");
    // Two frames take the load to 0.9 and the third swaps the scenes, so up to here the old
    // objects must still be present.
    runtime->StepFrames(2);
    EXPECT_FALSE(op->IsDone());
    EXPECT_NE(world.Find("Temporary"), nullptr);
    runtime->Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(world.Find("Temporary"), nullptr);
    EXPECT_EQ(world.Find("Keeper"), keeper) << "the same object, not a copy";
}

// Covers a file that does not exist and one that is found but names an unknown component. Both
// must end in Failed with the reason in Error.
TEST_F(SceneManagerTest, FailedLoadNeverActivates) {
    assets.Write("scenes/Broken.json", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})");
    struct Case {
        const char* scene;
        const char* errorPiece;
    } cases[] = {
        {"Missing", "scenes/Missing.json: no such file"},
        {"Broken", "scenes/Broken.json: /a: unknown component type \"Nope\""},
    };
    World& world = runtime->GetWorld();
    world.Create("Current");
    for (const Case& c : cases) {
        auto op = runtime->Scenes().LoadSceneAsync(c.scene);
        // More than the three frames a good load needs, so a failed one has had time to activate
        // if it were going to.
        runtime->StepFrames(5);
        EXPECT_TRUE(op->Failed()) << c.scene;
        // Failed and done are separate states. Code that waits for IsDone alone would wait forever
        // on a failed load.
        EXPECT_FALSE(op->IsDone()) << c.scene;
        EXPECT_LT(op->Progress(), 0.9f) << c.scene << ": a loading bar waiting for 0.9 must not pass";
        EXPECT_NE(op->Error().find(c.errorPiece), std::string::npos) << op->Error();
        EXPECT_NE(world.Find("Current"), nullptr) << c.scene;
    }
}

TEST_F(SceneManagerTest, LoadsActivateInTheOrderAsked) {
    auto first = runtime->Scenes().LoadSceneAsync("Boot");
    first->allowSceneActivation = false;
    auto second = runtime->Scenes().LoadSceneAsync("Game");
    // Both loads reach 0.9 in this time, so reading goes on behind a held load and only the
    // activation waits its turn.
    runtime->StepFrames(4);
    EXPECT_FALSE(second->IsDone()) << "a held load keeps later ones waiting";
    EXPECT_EQ(second->Progress(), 0.9f);
    first->allowSceneActivation = true;
    // One frame activates one scene: the second load was ready too, but takes the next frame.
    runtime->Step();
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    runtime->Step();
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(runtime->Scenes().ActiveSceneName(), "Game");
    // Launcher exists only in Boot, so finding it proves that Boot really was activated and not
    // skipped in favour of Game.
    EXPECT_NE(runtime->GetWorld().Find("/Launcher"), nullptr);
    EXPECT_EQ(runtime->GetWorld().Find("/PreLoading"), nullptr);
}

}  // namespace
}  // namespace engine
