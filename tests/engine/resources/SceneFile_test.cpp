// Scene files: what a malformed file reports, templates and their copies, grids, component readers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "tests/engine/resources/TempAssets.h"

namespace engine {
namespace {

// Counts OnCreate calls: only objects in the live world should get them.
struct CreateCounter : ComponentOf<CreateCounter> {
    static inline int created = 0;
    int value = 0;
    void OnCreate() override { ++created; }
};

class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() {
        CreateCounter::created = 0;
        previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~SceneFileTest() override { Log::SetSink(previousSink); }

    Runtime& Start() {
        RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        runtime = std::make_unique<Runtime>(std::move(desc));
        runtime->GetResources().Components().Register<CreateCounter>(
            "CreateCounter", [](CreateCounter& c, PropertyReader& r) { r.Read("value", c.value); });
        return *runtime;
    }

    testing::TempAssets assets;
    std::unique_ptr<Runtime> runtime;
    std::vector<std::string> errors;
    Log::Sink previousSink;
};

TEST_F(SceneFileTest, MalformedFilesSayWhereAndWhy) {
    assets.Write("prefabs/loop.json", R"({"name": "loop", "children": [{"template": "prefabs/loop"}]})");
    assets.Write("prefabs/broken.json", "{\"name\": \"broken\",\n \"layer\": \"x\"}");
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
    };
    for (const Case& c : cases) {
        assets.Write("scenes/Bad.json", c.file);
        Runtime& rt = Start();
        rt.GetWorld().Create("kept");
        errors.clear();
        std::string error;
        EXPECT_FALSE(rt.Scenes().LoadScene("Bad", &error)) << c.what;
        for (const char* piece : c.expected)
            EXPECT_NE(error.find(piece), std::string::npos) << c.what << "\n  got: " << error;
        EXPECT_NE(rt.GetWorld().Find("kept"), nullptr)
            << c.what << ": a failed load must leave the scene alone";
        EXPECT_FALSE(errors.empty()) << c.what << ": the failure is logged";
        runtime.reset();
    }
}

TEST_F(SceneFileTest, TemplatesAreCopiedWithOverridesAndStayUntouched) {
    assets.Write("prefabs/button.json", R"json({
        "components": [{"type": "RectTransform", "size": [300, 120]}, {"type": "Button"}, {"type": "CreateCounter"}],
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
    assets.Write("scenes/Game.json", R"json({
        "objects": [{
            "name": "Main",
            "children": [
                {"template": "prefabs/button", "name": "UpBtn", "position": [-300, 0],
                 "components": [{"type": "RectTransform", "size": [320, 130]}],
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
    ASSERT_TRUE(rt.Scenes().LoadScene("Game")) << (errors.empty() ? "" : errors.front());
    World& world = rt.GetWorld();

    SceneObject* up = world.Find("/Main/UpBtn");
    SceneObject* money = world.Find("/Main/MoneyBlockBtn");
    ASSERT_TRUE(up && money);
    EXPECT_EQ(up->LocalPosition(), (Vector3{-300, 0, 0}));
    EXPECT_EQ(up->GetComponent<RectTransform>()->sizeDelta, (Vector2{320, 130})) << "changed, not added";
    int rects = 0;
    for (const auto& c : up->Components()) rects += dynamic_cast<RectTransform*>(c.get()) ? 1 : 0;
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(up->Find("Title")->GetComponent<Text>()->text, "Up");
    EXPECT_EQ(up->Find("Title")->GetComponent<Text>()->fontSize, 48)
        << "unpatched fields keep the template's";
    EXPECT_TRUE(up->Find("Normal/click")->ActiveSelf());
    EXPECT_NE(up->FindChild("AdIcon"), nullptr);
    // The other copy and the template itself are untouched.
    EXPECT_EQ(money->Find("Title")->GetComponent<Text>()->text, "?");
    EXPECT_FALSE(money->Find("Normal/click")->ActiveSelf());
    EXPECT_EQ(money->FindChild("AdIcon"), nullptr);
    SceneObject* templ = rt.GetResources().Template("prefabs/button");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->Name(), "button") << "a template without a name takes its file's";
    EXPECT_EQ(templ->Find("Title")->GetComponent<Text>()->text, "?");
    EXPECT_EQ(world.Find("/Main/Panel/Inner/Title")->GetComponent<Text>()->text, "?") << "templates nest";
    Color green = money->Find("Normal")->GetComponent<Image>()->color;
    EXPECT_NEAR(green.r, 32 / 255.0f, 1e-6f);
    EXPECT_NEAR(green.g, 160 / 255.0f, 1e-6f);
    EXPECT_NEAR(green.b, 64 / 255.0f, 1e-6f);
    // Only the three live copies were created as components; templates and the staged scene are dormant.
    EXPECT_EQ(CreateCounter::created, 3);

    // The game copies templates too.
    SceneObject* copy = world.Instantiate(*templ, world.Find("/Main"));
    EXPECT_EQ(CreateCounter::created, 4);
    EXPECT_EQ(copy->Find("Title")->GetComponent<Text>()->text, "?");
}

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
    EXPECT_EQ(slots->Child(7)->Name(), "0_1") << "rows after rows";
    SceneObject* cell = rt.GetWorld().Find("/KeyboardSlots/3_5");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->LocalPosition(), (Vector3{0, 0, 1.5f}));
    EXPECT_EQ(cell->FindChild("Collider")->Layer(), 8);
    EXPECT_EQ(cell->FindChild("Collider")->Tag(), "Slot");
}

TEST_F(SceneFileTest, ObjectAndUiComponentFieldsAreRead) {
    assets.Write("scenes/Ui.json", R"json({
        "objects": [{
            "name": "UICanvas", "layer": 5, "tag": "UI", "persistent": true,
            "components": [{"type": "Canvas", "sortOrder": 2}],
            "children": [{
                "name": "Bar", "active": false, "position": [10, -20], "rotation": [0, 0, 90], "scale": 2,
                "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                     "size": [-40, 80]},
                    {"type": "Image", "color": [1, 0.5, 0, 0.25], "sprite": "ui/bar", "fillAmount": 0.5,
                     "fillMethod": "Radial", "raycastTarget": false, "cornerRadius": 12},
                    {"type": "Text", "text": "$2K", "fontSize": 64, "color": "#ffffff80",
                     "alignment": "UpperRight", "font": "fonts/main.ttf"},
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
    EXPECT_FALSE(bar->ActiveSelf());
    EXPECT_EQ(bar->LocalPosition(), (Vector3{10, -20, 0}));
    EXPECT_LT(Angle(bar->LocalRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);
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
    EXPECT_NEAR(text->color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(text->alignment, TextAlignment::UpperRight);
    EXPECT_EQ(text->font, "fonts/main.ttf");
    auto* button = bar->GetComponent<Button>();
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->Enabled());
}

}  // namespace
}  // namespace engine
