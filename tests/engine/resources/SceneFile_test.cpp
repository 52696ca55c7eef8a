// Scene files: what a malformed file reports, templates and their copies, grids, component readers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "tests/engine/resources/TempAssets.h"

namespace engine {
namespace {

// Counts OnCreate calls: only objects in the live world should get them.
struct CreateCounter : ComponentOf<CreateCounter> {
    // Static, so a single count covers instances on live objects, templates and staged scenes
    // alike. It also outlives each test, which is why the fixture's constructor sets it back to
    // zero.
    static inline int created = 0;
    int value = 0;
    void OnCreate() override { ++created; }
};

// Each test writes its asset files, calls Start and then loads a scene by name. Lines logged at
// Error level gather in errors, so a test can check that a failure was logged or print the first
// one when a load that should succeed does not.
class SceneFileTest : public ::testing::Test {
protected:
    // The sink captures this, so it may stay installed only as long as the fixture lives. SetSink
    // hands back the sink that was there before, and the destructor needs it.
    SceneFileTest() {
        CreateCounter::created = 0;
        previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    // This body runs before the members are destroyed. errors is declared after runtime and so
    // dies before it; with the sink still installed, a line logged while the runtime shuts down
    // would be appended to a dead vector.
    ~SceneFileTest() override { Log::SetSink(previousSink); }

    // Builds a runtime over the files in assets and registers CreateCounter. The registration has
    // to come before LoadScene, because a component type that is not registered makes a scene file
    // fail to load.
    Runtime& Start() {
        RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        runtime = std::make_unique<Runtime>(std::move(desc));
        // The second argument is the field reader: it maps the JSON key "value" to the member. The
        // files in these tests leave the key out, so value keeps its default of 0.
        runtime->GetResources().Components().Register<CreateCounter>(
            "CreateCounter", [](CreateCounter& c, PropertyReader& r) { r.Read("value", c.value); });
        return *runtime;
    }

    // Declared before runtime, so it is destroyed after it: the asset folder stays on disk for as
    // long as the runtime can read from it.
    testing::TempAssets assets;
    std::unique_ptr<Runtime> runtime;
    std::vector<std::string> errors;
    Log::Sink previousSink;
};

// Runs a table of faulty scene files through LoadScene. Each must return false, give an error text
// with the expected pieces, log something at Error level and leave the objects already in the
// world in place.
TEST_F(SceneFileTest, MalformedFilesSayWhereAndWhy) {
    // Two templates for the cases below. loop lists itself as its own child, so expanding it would
    // never end, and broken has a string where layer needs a number. Neither is touched until a
    // case's scene names it.
    assets.Write("prefabs/loop.json", R"({"name": "loop", "children": [{"template": "prefabs/loop"}]})");
    assets.Write("prefabs/broken.json", "{\"name\": \"broken\",\n \"layer\": \"x\"}");
    // The pieces are searched for one at a time in the error text, so their order and the words
    // between them are not checked. A piece such as "/root/c: " pins the object path, since the
    // colon shows that the path ends there.
    struct Case {
        const char* what;
        const char* file;                   // the text of scenes/Bad.json
        std::vector<const char*> expected;  // pieces the one error line must contain
    };
    const Case cases[] = {
        {"bad JSON: the line and column of the fault",
         "{\n  \"objects\": [\n    {\"name\": \"a\",, \"active\": true}\n  ]\n}",
         {"scenes/Bad.json:3:18: ", "syntax error"}},
        {"truncated file", "{\"objects\": [\n", {"scenes/Bad.json:2:", "unexpected end of input"}},
        {"unknown component type: the object path",
         R"({"objects": [{"name": "root", "children": [{"name": "child", "components": [{"type": "Imag"}]}]}]})",
         {"scenes/Bad.json: /root/child: ", "unknown component type \"Imag\""}},
        {"wrong field type",
         R"({"objects": [{"name": "root", "components": [{"type": "Image", "fillAmount": "half"}]}]})",
         {"/root: ", "component \"Image\"", "field \"fillAmount\"", "must be a number, not a string"}},
        {"misspelt component field",
         R"({"objects": [{"name": "root", "components": [{"type": "Text", "fontsize": 20}]}]})",
         {"/root: ", "unknown field \"fontsize\""}},
        {"misspelt object key",
         R"({"objects": [{"name": "root", "children": [{"name": "c", "positon": [1, 2, 3]}]}]})",
         {"/root/c: ", "unknown field \"positon\""}},
        {"vector of the wrong length",
         R"({"objects": [{"name": "root", "position": [1, 2, 3, 4]}]})",
         {"/root: ", "field \"position\"", "array of 2 to 3 numbers"}},
        {"enum value not known",
         R"({"objects": [{"name": "root", "components": [{"type": "Image", "fillMethod": "Spiral"}]}]})",
         {"\"Spiral\" is not one of: None, Horizontal, Radial"}},
        {"object without a name",
         R"({"objects": [{"name": "root", "children": [{"active": false}]}]})",
         {"/root/#0: ", "needs a \"name\""}},
        {"missing template",
         R"({"objects": [{"name": "root", "children": [{"template": "prefabs/nothing"}]}]})",
         {"/root/prefabs/nothing: ", "template \"prefabs/nothing\" failed", "no such file"}},
        {"template with its own error",
         R"({"objects": [{"template": "prefabs/broken"}]})",
         {"template \"prefabs/broken\" failed: prefabs/broken.json: /broken: field \"layer\""}},
        {"template that contains itself",
         R"({"objects": [{"template": "prefabs/loop"}]})",
         {"contains itself"}},
        {"patch of a missing child",
         R"({"objects": [{"name": "root", "children": [{"patch": "a/b", "active": false}]}]})",
         {"/root/a/b: ", "nothing to patch"}},
        {"no objects list", R"({"object": []})", {"scenes/Bad.json: ", "unknown field \"object\""}},
        {"material not in the file's table",
         R"({"materials": {"metal": {}}, "objects": [{"name": "m", "components": [{"type": "MeshRenderer", "material": "gold"}]}]})",
         {"/m: ", "no material \"gold\""}},
        {"material with a bad field",
         R"({"materials": {"metal": {"colour": [1, 1, 1]}}, "objects": []})",
         {"material \"metal\": unknown field \"colour\""}},
        {"clip event before the end",
         R"({"objects": [{"name": "pipe", "components": [{"type": "Animation", "clips": [{"name": "flow", "length": 0.6,
             "events": [{"time": 0.3, "function": "AnimationCompleted"}]}]}]}]})",
         {"/pipe: ", "clip \"flow\": only one event, at the clip's end"}},
        {"track keys out of order",
         R"({"objects": [{"name": "pipe", "components": [{"type": "Animation", "clips": [{"name": "flow", "length": 1,
             "tracks": [{"property": "textureOffset.y", "keys": [[0.5, 1], [0.2, 0]]}]}]}]}]})",
         {"track 0: key 1: keys must be in time order"}},
        {"default clip that does not exist",
         R"({"objects": [{"name": "pipe", "components": [{"type": "Animation", "clip": "flow"}]}]})",
         {"field \"clip\": no clip named \"flow\""}},
        {"camera planes the wrong way round",
         R"({"objects": [{"name": "cam", "components": [{"type": "Camera", "nearClip": 10, "farClip": 1}]}]})",
         {"/cam: ", "component \"Camera\": needs 0 < nearClip < farClip"}},
        {"missing include",
         R"({"include": ["scenes/nothing"], "objects": []})",
         {"include \"scenes/nothing\" failed: scenes/nothing: no such file"}},
    };
    // The same Bad.json is overwritten for each case and read by a new runtime, so nothing loaded
    // for one case can carry over into the next. The two template files stay in place throughout.
    for (const Case& c : cases) {
        assets.Write("scenes/Bad.json", c.file);
        Runtime& rt = Start();
        // Made before the load, so a loader that emptied the world first and read the file
        // afterwards would lose it and be caught.
        rt.GetWorld().Create("kept");
        // errors belongs to the fixture and outlives each runtime. Without this, a line logged by
        // an earlier case would satisfy the check that the present failure was logged.
        errors.clear();
        std::string error;
        EXPECT_FALSE(rt.Scenes().LoadScene("Bad", &error)) << c.what;
        // EXPECT rather than ASSERT, so one run reports each missing piece in each case, with the
        // case's description and the text that came instead.
        for (const char* piece : c.expected)
            EXPECT_NE(error.find(piece), std::string::npos) << c.what << "\n  got: " << error;
        EXPECT_NE(rt.GetWorld().Find("kept"), nullptr)
            << c.what << ": a failed load must leave the scene alone";
        EXPECT_FALSE(errors.empty()) << c.what << ": the failure is logged";
        // Start builds the new runtime before its assignment would free the old one. Resetting
        // here keeps two runtimes from being alive at once.
        runtime.reset();
    }
}

// The button template is used three times: as UpBtn with changes, as MoneyBlockBtn with only a new
// name and position, and as Inner inside the panel template. Comparing the three with the template
// shows whether a change made to one copy leaks into another.
TEST_F(SceneFileTest, TemplatesAreCopiedWithOverridesAndStayUntouched) {
    assets.Write("prefabs/button.json", R"json({
        "components": [{"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Button"}, {"type": "CreateCounter"}],
        "children": [
            {"name": "Normal", "components": [{"type": "Image", "color": "#20a040"}],
             "children": [{"name": "click", "active": false}]},
            {"name": "Title", "components": [{"type": "Text", "text": "?", "fontSize": 48}]}
        ]
    })json");
    assets.Write("prefabs/panel.json", R"json({
        "name": "Panel",
        "children": [{"template": "prefabs/button", "name": "Inner"}]
    })json");
    // Under UpBtn, a component entry of a type the template already has changes that component. A
    // child entry with "patch" changes an existing descendant, found by its path below the copy,
    // while an entry with "name" adds a new child.
    assets.Write("scenes/Game.json", R"json({
        "objects": [{
            "name": "Main",
            "children": [
                {"template": "prefabs/button", "name": "UpBtn", "position": [-300, 0],
                 "components": [{"type": "RectTransform", "sizeDelta": [320, 130]}],
                 "children": [
                     {"patch": "Title", "components": [{"type": "Text", "text": "Up"}]},
                     {"patch": "Normal/click", "active": true},
                     {"name": "AdIcon", "components": [{"type": "Image"}]}
                 ]},
                {"template": "prefabs/button", "name": "MoneyBlockBtn", "position": [300, 0]},
                {"template": "prefabs/panel"}
            ]
        }]
    })json");
    Runtime& rt = Start();
    // On failure the first captured error is printed, so a mistake in the JSON above shows its own
    // message and not just a false result.
    ASSERT_TRUE(rt.Scenes().LoadScene("Game")) << (errors.empty() ? "" : errors.front());
    World& world = rt.GetWorld();

    SceneObject* up = world.Find("/Main/UpBtn");
    SceneObject* money = world.Find("/Main/MoneyBlockBtn");
    ASSERT_TRUE(up && money);
    // The file gives two numbers, [-300, 0], and z stays 0.
    EXPECT_EQ(up->LocalPosition(), (Vector3{-300, 0, 0}));
    EXPECT_EQ(up->GetComponent<RectTransform>()->sizeDelta, (Vector2{320, 130})) << "changed, not added";
    // GetComponent returns a single component and so would not reveal a second RectTransform added
    // beside the template's. Walking the list and counting does.
    int rects = 0;
    for (const auto& c : up->Components()) rects += dynamic_cast<RectTransform*>(c.get()) ? 1 : 0;
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(up->Find("Title")->GetComponent<Text>()->text, "Up");
    // The patch of Title names only text, so the 48 here can come only from the template.
    EXPECT_EQ(up->Find("Title")->GetComponent<Text>()->fontSize, 48)
        << "unpatched fields keep the template's";
    EXPECT_TRUE(up->Find("Normal/click")->ActiveSelf());
    EXPECT_NE(up->FindChild("AdIcon"), nullptr);
    // The other copy and the template itself are untouched.
    EXPECT_EQ(money->Find("Title")->GetComponent<Text>()->text, "?");
    // Normal/click was switched on in UpBtn alone. The template has it off, and this copy must
    // still show that.
    EXPECT_FALSE(money->Find("Normal/click")->ActiveSelf());
    EXPECT_EQ(money->FindChild("AdIcon"), nullptr);
    // The template is itself a tree of scene objects and can be searched like a live one, though
    // it is not part of the world.
    SceneObject* templ = rt.GetResources().Template("prefabs/button");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->Name(), "button") << "a template without a name takes its file's";
    EXPECT_EQ(templ->Find("Title")->GetComponent<Text>()->text, "?");
    EXPECT_EQ(world.Find("/Main/Panel/Inner/Title")->GetComponent<Text>()->text, "?") << "templates nest";
    Color green = money->Find("Normal")->GetComponent<Image>()->color;
    // Each pair of hex digits is one channel divided by 255: in #20a040, 20 is 32, a0 is 160 and
    // 40 is 64. The small tolerance allows for float rounding in the division.
    EXPECT_NEAR(green.r, 32 / 255.0f, 1e-6f);
    EXPECT_NEAR(green.g, 160 / 255.0f, 1e-6f);
    EXPECT_NEAR(green.b, 64 / 255.0f, 1e-6f);
    // Only the three live copies were created as components; templates and the staged scene are dormant.
    EXPECT_EQ(CreateCounter::created, 3);

    // The game copies templates too.
    SceneObject* copy = world.Instantiate(*templ, world.Find("/Main"));
    // Instantiate puts a live copy under Main, so its CreateCounter gets OnCreate at once, without
    // a frame being stepped, and the count goes from 3 to 4.
    EXPECT_EQ(CreateCounter::created, 4);
    EXPECT_EQ(copy->Find("Title")->GetComponent<Text>()->text, "?");
}

// Stands in for a game component that reacts to animation end events.
struct EndListener : ComponentOf<EndListener> {
    std::vector<std::string> events;
    // Copies the name into a string, because a string_view does not keep the text it refers to
    // alive after the call.
    void OnAnimationEvent(std::string_view name) override { events.emplace_back(name); }
};

// Loads a board that uses an include, a root-level patch, materials from three places, a template
// with a collider and an animation. It then checks the fields as read, and next that physics and
// animation work on the loaded objects.
TEST_F(SceneFileTest, BoardComponentsAreReadAndComeAliveOnlyInTheLiveScene) {
    assets.Write("materials/glass.json", R"({"color": [1, 1, 1, 0.5], "alphaBlend": true})");
    // The name "gold" is looked up in the table of this template's own file: the board that uses
    // the coin has no such entry, yet its coins end up with the "lit" shader.
    assets.Write("prefabs/coin.json", R"json({
        "materials": {"gold": {"color": "#ffd030", "shader": "lit"}},
        "components": [{"type": "BoxCollider", "size": [0.5, 0.1, 0.5]},
                       {"type": "MeshRenderer", "mesh": "meshes/coin.obj", "material": "gold"}]
    })json");
    assets.Write("scenes/Pieces.json", R"json({"objects": [{"name": "GamePool", "active": false}]})json");
    // GamePool comes from the included file, and the last entry patches it by name at root level.
    // In the animation, the first track has a path and drives the child Flow, while the second has
    // none and drives model_pipe itself.
    assets.Write("scenes/Board.json", R"json({
        "include": ["scenes/Pieces"],
        "materials": {
            "pipe_flow": {"color": [1, 0.85, 0.3, 0.9], "texture": "textures/flow.png", "textureScale": [1, 4],
                          "alphaBlend": true, "params": {"_MoveSpeed": 2, "_Tint": [1, 0, 0], "_FlowTex": "textures/f.png"}}
        },
        "objects": [
            {"name": "Main Camera", "position": [0, 10, -10], "rotation": [45, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 40, "nearClip": 0.5, "farClip": 100, "isMain": true}]},
            {"name": "model_pipe", "components": [
                {"type": "Animation", "clip": "flow", "clips": [{
                    "name": "flow", "length": 0.6,
                    "tracks": [{"path": "Flow", "component": "MeshRenderer", "property": "textureOffset.y",
                                "keys": [[0, 0], [0.6, -1]]},
                               {"kind": "LocalScale", "keys": [[0, [1, 1, 1]], [0.6, [2, 2, 2]]]}],
                    "events": [{"time": 0.6, "function": "AnimationCompleted"}]}]},
                {"type": "EndListener"}],
             "children": [
                {"name": "Flow", "components": [{"type": "MeshRenderer", "mesh": "Quad", "material": "pipe_flow",
                                                 "sortingOrder": 3, "overrides": {"_Tint": [0, 1, 0, 1]}}]},
                {"name": "Flow2", "components": [{"type": "MeshRenderer", "material": "pipe_flow"}]},
                {"name": "Glass", "components": [{"type": "MeshRenderer", "material": "materials/glass"}]}
             ]},
            {"name": "coins", "children": [{"template": "prefabs/coin", "name": "a", "position": [0, 0, 0]},
                                           {"template": "prefabs/coin", "name": "b", "position": [2, 0, 0]}]},
            {"patch": "GamePool", "tag": "Pool"}
        ]
    })json");
    Runtime& rt = Start();
    // Has to happen after Start has made the registry and before the board is loaded, since the
    // board names this type. No reader is passed because the component has no fields in the file.
    rt.GetResources().Components().Register<EndListener>("EndListener");
    ASSERT_TRUE(rt.Scenes().LoadScene("Board")) << (errors.empty() ? "" : errors.front());
    World& world = rt.GetWorld();

    ASSERT_NE(world.Find("/GamePool"), nullptr) << "included objects come first";
    // GamePool is listed in the include and the board's own objects follow it, so it must be the
    // first root.
    EXPECT_EQ(world.Roots().front()->Name(), "GamePool");
    EXPECT_EQ(world.Find("/GamePool")->Tag(), "Pool") << "a root-level patch reaches included objects";

    auto* flow = world.Find("/model_pipe/Flow")->GetComponent<MeshRenderer>();
    auto* flow2 = world.Find("/model_pipe/Flow2")->GetComponent<MeshRenderer>();
    EXPECT_EQ(flow->mesh, MeshKind::Quad);
    EXPECT_EQ(flow->sortingOrder, 3);
    ASSERT_TRUE(flow->material);
    // Flow has an override for _Tint and Flow2 has none, yet both hold the same material.
    // Overrides therefore live on the renderer and must not be written into the material.
    EXPECT_EQ(flow->material, flow2->material) << "one material shared by the renderers naming it";
    EXPECT_EQ(flow->material->texture, "textures/flow.png");
    EXPECT_EQ(flow->material->textureScale, (Vector2{1, 4}));
    EXPECT_TRUE(flow->material->alphaBlend);
    EXPECT_EQ(flow->material->params.GetFloat("_MoveSpeed"), 2);
    // The file gives three numbers and the fourth is filled with 1. The value is still red
    // although Flow overrides it with green, which the check of overrides below reads separately.
    EXPECT_EQ(flow->material->params.GetVector("_Tint"), (Vector4{1, 0, 0, 1}));
    ASSERT_NE(flow->material->params.GetTexture("_FlowTex"), nullptr);
    EXPECT_EQ(flow->overrides.GetVector("_Tint"), (Vector4{0, 1, 0, 1}));
    auto* glass = world.Find("/model_pipe/Glass")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(glass->material);
    EXPECT_EQ(glass->material->color.a, 0.5f);
    // Asking the resources for the same file again must give the material the renderer already
    // holds, not a second one with equal fields.
    EXPECT_EQ(glass->material, rt.GetResources().Material("materials/glass")) << "material files are cached";
    auto* coin = world.Find("/coins/b")->GetComponent<MeshRenderer>();
    // "Quad" is read as a mesh kind of its own, whereas a file path gives the kind Named and is
    // kept in meshName.
    EXPECT_EQ(coin->mesh, MeshKind::Named);
    EXPECT_EQ(coin->meshName, "meshes/coin.obj");
    EXPECT_EQ(coin->material->ShaderName(), std::string("lit"));

    // Only the live colliders and camera are registered: none from the template or the staged scene.
    EXPECT_EQ(rt.GetPhysics().Colliders().size(), 2u);
    ASSERT_EQ(rt.GetPhysics().Cameras().size(), 1u);
    // The camera counts as the main one because its entry sets isMain.
    Camera* camera = rt.GetPhysics().MainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Owner(), world.Find("/Main Camera"));
    EXPECT_EQ(camera->fieldOfView, 40);
    EXPECT_EQ(camera->nearClip, 0.5f);
    RaycastHit hit;
    // The ray starts at x 2, y 5 and points straight down. Coin b stands at x 2 and its box is 0.1
    // high around y 0, so the hit is on the top face at 0.05. Coin a reaches only from -0.25 to
    // 0.25 in x and is missed. No frame has been stepped since the load, so colliders can be hit
    // as soon as the scene is live.
    ASSERT_TRUE(rt.GetPhysics().Raycast(Ray{{2, 5, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.object, world.Find("/coins/b"));
    EXPECT_NEAR(hit.point.y, 0.05f, 1e-4f);

    // The clip plays to its end and sends its end event.
    SceneObject* pipe = world.Find("/model_pipe");
    auto* animation = pipe->GetComponent<Animation>();
    ASSERT_EQ(animation->clips.size(), 1u);
    EXPECT_EQ(animation->clips[0].endEvent, "AnimationCompleted");
    ASSERT_EQ(animation->clips[0].tracks.size(), 2u);
    // The first track gives no "kind" and is read as Float, the sort that drives a named property.
    // The second asks for LocalScale and needs no property name.
    EXPECT_EQ(animation->clips[0].tracks[0].kind, TrackKind::Float);
    EXPECT_EQ(animation->clips[0].tracks[1].kind, TrackKind::LocalScale);
    // Play is called without a clip name, and the component's "clip" field names flow.
    ASSERT_TRUE(animation->Play());
    // The frames must carry the clip past its length of 0.6. Comparing the whole list of events
    // then also catches an end event that is sent twice.
    rt.StepFrames(40);
    EXPECT_EQ(pipe->GetComponent<EndListener>()->events, (std::vector<std::string>{"AnimationCompleted"}));
    // The last keys are -1 for the texture offset and 2 for the scale. Both values must still be
    // in place after the clip has ended.
    EXPECT_NEAR(flow->textureOffset.y, -1, 1e-5f);
    EXPECT_NEAR(pipe->LocalScale().x, 2, 1e-5f);
}

// One child entry with "repeat" stands for 7 times 8, that is 56, copies of the template. The
// indexes x and y fill in the name, and each one moves the copy by its own step from the base
// position.
TEST_F(SceneFileTest, RepeatBuildsAGridOfNamedCopies) {
    assets.Write("prefabs/cell.json", R"({"children": [{"name": "Collider", "layer": 8, "tag": "Slot"}]})");
    assets.Write("scenes/Board.json", R"json({
        "objects": [{
            "name": "KeyboardSlots",
            "children": [{"repeat": {"x": 7, "y": 8}, "template": "prefabs/cell", "name": "{x}_{y}",
                          "position": [-3, 0, -3.5], "step": {"x": [1, 0, 0], "y": [0, 0, 1]}}]
        }]
    })json");
    Runtime& rt = Start();
    ASSERT_TRUE(rt.Scenes().LoadScene("Board"));
    SceneObject* slots = rt.GetWorld().Find("/KeyboardSlots");
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->ChildCount(), 56);
    EXPECT_EQ(slots->Child(0)->Name(), "0_0");
    // x runs fastest: children 0 to 6 are 0_0 to 6_0, and child 7 starts the next row as 0_1. Code
    // that finds a cell by its child index depends on this order.
    EXPECT_EQ(slots->Child(7)->Name(), "0_1") << "rows after rows";
    SceneObject* cell = rt.GetWorld().Find("/KeyboardSlots/3_5");
    ASSERT_NE(cell, nullptr);
    // For 3_5 the position is the base plus 3 steps in x and 5 in y: -3 + 3 gives x 0, and -3.5 +
    // 5 gives z 1.5. The grid's y index moves along the world's z axis.
    EXPECT_EQ(cell->LocalPosition(), (Vector3{0, 0, 1.5f}));
    EXPECT_EQ(cell->FindChild("Collider")->Layer(), 8);
    EXPECT_EQ(cell->FindChild("Collider")->Tag(), "Slot");
}

// Sets a wide range of object and UI fields in one file and checks that each reaches its member,
// including the short forms for position, scale and colour.
TEST_F(SceneFileTest, ObjectAndUiComponentFieldsAreRead) {
    assets.Write("scenes/Ui.json", R"json({
        "objects": [{
            "name": "UICanvas", "layer": 5, "tag": "UI", "persistent": true,
            "components": [{"type": "Canvas", "sortOrder": 2}],
            "children": [{
                "name": "Bar", "active": false, "position": [10, -20], "rotation": [0, 0, 90], "scale": 2,
                "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "sizeDelta": [-40, 80]},
                    {"type": "Image", "color": [1, 0.5, 0, 0.25], "sprite": "ui/bar", "fillAmount": 0.5,
                     "fillMethod": "Radial", "raycastTarget": false, "cornerRadius": 12},
                    {"type": "Text", "text": "$2K", "fontSize": 64, "color": "#ffffff80",
                     "alignment": "UpperRight", "font": "fonts/main.ttf", "outlineWidth": 6,
                     "outlineColor": [0, 0, 0, 0.8]},
                    {"type": "Button", "interactable": false, "enabled": false}
                ]
            }]
        }]
    })json");
    Runtime& rt = Start();
    ASSERT_TRUE(rt.Scenes().LoadScene("Ui")) << (errors.empty() ? "" : errors.front());
    SceneObject* canvas = rt.GetWorld().Find("/UICanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Layer(), 5);
    EXPECT_EQ(canvas->Tag(), "UI");
    EXPECT_TRUE(canvas->Persistent());
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortOrder, 2);
    SceneObject* bar = canvas->FindChild("Bar");
    ASSERT_NE(bar, nullptr);
    // The object is inactive and its components are still found and read below, so being inactive
    // does not keep them from being created.
    EXPECT_FALSE(bar->ActiveSelf());
    EXPECT_EQ(bar->LocalPosition(), (Vector3{10, -20, 0}));
    // Compares the angle between the two rotations, with a tolerance, instead of the quaternion's
    // components, which carry rounding from the conversion.
    EXPECT_LT(Angle(bar->LocalRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);
    // A single number for "scale" fills x, y and z.
    EXPECT_EQ(bar->LocalScale(), (Vector3{2, 2, 2}));
    auto* rect = bar->GetComponent<RectTransform>();
    EXPECT_EQ(rect->anchorMin, (Vector2{0, 1}));
    EXPECT_EQ(rect->anchorMax, (Vector2{1, 1}));
    EXPECT_EQ(rect->pivot, (Vector2{0.5f, 1}));
    EXPECT_EQ(rect->sizeDelta, (Vector2{-40, 80}));
    auto* image = bar->GetComponent<Image>();
    EXPECT_EQ(image->color, (Color{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(image->sprite, "ui/bar");
    EXPECT_EQ(image->fillAmount, 0.5f);
    EXPECT_EQ(image->fillMethod, FillMethod::Radial);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(image->cornerRadius, 12);
    auto* text = bar->GetComponent<Text>();
    EXPECT_EQ(text->text, "$2K");
    EXPECT_EQ(text->fontSize, 64);
    // An eight-digit colour ends in its alpha: hex 80 is 128, so the alpha is 128 / 255, about
    // 0.502 and not exactly a half.
    EXPECT_NEAR(text->color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(text->alignment, TextAlignment::UpperRight);
    EXPECT_EQ(text->font, "fonts/main.ttf");
    EXPECT_EQ(text->outlineWidth, 6);
    EXPECT_EQ(text->outlineColor, (Color{0, 0, 0, 0.8f}));
    auto* button = bar->GetComponent<Button>();
    EXPECT_FALSE(button->interactable);
    // "enabled" sits beside the button's own fields in the file but is read back through
    // Enabled(). It is separate from interactable, and the file switches both off.
    EXPECT_FALSE(button->Enabled());
}

}  // namespace
}  // namespace engine
