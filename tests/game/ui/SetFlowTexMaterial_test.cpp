// The flowing-light material: each image gets its own material with the shader's inputs.

#include "game/ui/SetFlowTexMaterial.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"
#include "game/ui/UiComponents.h"
#include "tests/engine/resources/TempAssets.h"

namespace game {
namespace {

TEST(FlowTexRatesTest, ThePicturesRectangleAsSharesOfItsTexture) {
    struct Case {
        const char* what;
        engine::Rect picture;
        engine::Vector2 texture;
        FlowTexRates expected;
    };
    // The last row has a zero size, which cannot be divided by. Its picture rectangle is then
    // ignored and the result is the same as for a filled texture.
    const Case cases[] = {
        {"a picture cut from an atlas", {256, 128, 128, 64}, {512, 512}, {0.25f, 0.125f, 0.5f, 0.25f}},
        {"a picture that fills its texture", {0, 0, 300, 90}, {300, 90}, {1, 1, 0, 0}},
        {"a texture without a size counts as filled", {10, 10, 5, 5}, {0, 0}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowTexRates r = FlowTexRates::Of(c.picture, c.texture);
        EXPECT_FLOAT_EQ(r.widthRate, c.expected.widthRate);
        EXPECT_FLOAT_EQ(r.heightRate, c.expected.heightRate);
        EXPECT_FLOAT_EQ(r.xOffsetRate, c.expected.xOffsetRate);
        EXPECT_FLOAT_EQ(r.yOffsetRate, c.expected.yOffsetRate);
    }
}

// The work falls into two stages: the material exists as soon as the component is added, while its
// inputs are written during the first Step. Fields set in between therefore still reach the
// shader.
TEST(SetFlowTexMaterialTest, EachImageGetsItsOwnMaterialAndTheInputsOnStart) {
    engine::Runtime runtime;
    engine::World& world = runtime.GetWorld();
    engine::SceneObject* a = world.Create("Shine");
    // The image goes on before the flow component, which has already found it and given it a
    // material before any step runs.
    auto* imageA = a->AddComponent<engine::Image>();
    auto* flowA = a->AddComponent<SetFlowTexMaterial>();
    engine::SceneObject* b = world.Create("Shine2");
    auto* imageB = b->AddComponent<engine::Image>();
    b->AddComponent<SetFlowTexMaterial>();

    ASSERT_NE(imageA->material, nullptr);
    ASSERT_NE(imageB->material, nullptr);
    EXPECT_NE(imageA->material, imageB->material) << "one band's inputs must not move another's";
    EXPECT_EQ(flowA->maskableGraphic, imageA);
    EXPECT_STREQ(imageA->material->ShaderName(), "flowlight");
    EXPECT_TRUE(imageA->material->params.Empty()) << "the inputs are set when the scene starts";

    flowA->flowTex = "textures/band.png";
    flowA->tintCol = engine::Color{1, 0.9f, 0.5f, 0.8f};
    flowA->speed = 3;
    flowA->tiling = {2, 1};
    // Only the first image gets a rectangle. The second keeps the rates of a filled texture, which
    // the last two checks rely on.
    flowA->SetPictureRect({256, 128, 128, 64}, {512, 512});
    runtime.Step();

    const engine::ShaderParams& p = imageA->material->params;
    // The names are compared by position, so this also pins the order in which the component
    // writes its inputs. An input added, dropped or moved there needs the same change here.
    const char* order[] = {"_FlowTex", "_FlowlightColor", "_MoveSpeed",  "_Tiling",
                           "_AmScale", "_WidthRate",      "_HeightRate", "_XOffset",
                           "_YOffset", "_ClipSoftX",      "_ClipSoftY",  "_Width"};
    // The sizes must match before the loop runs, or it could index past the end of the entries.
    ASSERT_EQ(p.Entries().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(p.Entries()[i].name, order[i]);
    ASSERT_NE(p.GetTexture("_FlowTex"), nullptr);
    EXPECT_EQ(*p.GetTexture("_FlowTex"), "textures/band.png");
    EXPECT_EQ(p.GetColor("_FlowlightColor"), (engine::Color{1, 0.9f, 0.5f, 0.8f}));
    EXPECT_EQ(p.GetFloat("_MoveSpeed"), 3);
    // The tiling has two components and the shader input four; the last two are filled with zero.
    EXPECT_EQ(p.GetVector("_Tiling"), (engine::Vector4{2, 1, 0, 0}));
    // The test never sets this value, so it is the component's default, as are the two clip
    // softness values and the width below.
    EXPECT_FLOAT_EQ(p.GetFloat("_AmScale"), 0.05f);
    EXPECT_FLOAT_EQ(p.GetFloat("_WidthRate"), 0.25f);
    EXPECT_FLOAT_EQ(p.GetFloat("_HeightRate"), 0.125f);
    EXPECT_FLOAT_EQ(p.GetFloat("_XOffset"), 0.5f);
    EXPECT_FLOAT_EQ(p.GetFloat("_YOffset"), 0.25f);
    EXPECT_EQ(p.GetFloat("_ClipSoftX"), 10);
    EXPECT_EQ(p.GetFloat("_ClipSoftY"), 10);
    EXPECT_EQ(p.GetFloat("_Width"), 1);
    // A picture that fills its texture (the other image) keeps 1, 1, 0, 0.
    EXPECT_EQ(imageB->material->params.GetFloat("_WidthRate"), 1);
    // Zero is a real value here, so the fallback of -1 tells it apart from an input that was never
    // set.
    EXPECT_EQ(imageB->material->params.GetFloat("_XOffset", -1), 0);
}

// The step is run on purpose, so that the start stage also meets an object with no image. The
// component then stays without a graphic and makes no material.
TEST(SetFlowTexMaterialTest, WithoutAnImageThereIsNothingToLight) {
    engine::Runtime runtime;
    engine::SceneObject* o = runtime.GetWorld().Create("Text");
    auto* flow = o->AddComponent<SetFlowTexMaterial>();
    runtime.Step();
    EXPECT_EQ(flow->maskableGraphic, nullptr);
    EXPECT_EQ(flow->OwnMaterial(), nullptr);
}

TEST(SetFlowTexMaterialTest, SceneFilesSetItsFieldsAndEveryCopyGetsItsOwnMaterial) {
    engine::testing::TempAssets assets;
    // The file names no band texture, which the last check depends on. The rectangle and texture
    // size are those of the atlas example, so the expected rates are the same.
    assets.Write("ui/shine.json", R"({
        "name": "Shine",
        "components": [
            {"type": "Image", "color": "#ffcc00"},
            {"type": "SetFlowTexMaterial", "tintCol": [1, 1, 1, 0.5], "speed": 1.5, "tiling": [3, 1],
             "amScale": 0.1, "width": 0.5, "pictureRect": [256, 128, 128, 64], "textureSize": [512, 512]}
        ]})");
    engine::RuntimeDesc desc;
    desc.assetDir = assets.Dir();
    engine::Runtime runtime(std::move(desc));
    // The component types are registered before the template is loaded, because the file refers to
    // SetFlowTexMaterial by its type name.
    RegisterUiComponents(runtime.GetResources().Components());
    engine::SceneObject* templ = runtime.GetResources().Template("ui/shine");
    ASSERT_NE(templ, nullptr);
    // Both objects come from one template, so a material copied along with the template's fields
    // would be shared, and the check that they differ would fail.
    engine::SceneObject* one = runtime.GetWorld().Instantiate(*templ);
    engine::SceneObject* two = runtime.GetWorld().Instantiate(*templ);
    runtime.Step();
    const auto& m1 = one->GetComponent<engine::Image>()->material;
    const auto& m2 = two->GetComponent<engine::Image>()->material;
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(m1->params.GetFloat("_MoveSpeed"), 1.5f);
    EXPECT_EQ(m1->params.GetVector("_Tiling"), (engine::Vector4{3, 1, 0, 0}));
    EXPECT_FLOAT_EQ(m1->params.GetFloat("_AmScale"), 0.1f);
    EXPECT_FLOAT_EQ(m1->params.GetFloat("_Width"), 0.5f);
    // Read from the second copy, to show that it gets its own inputs as well: 256/512 = 0.5.
    EXPECT_FLOAT_EQ(m2->params.GetFloat("_XOffset"), 0.5f);
    EXPECT_EQ(m1->params.GetColor("_FlowlightColor"), (engine::Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(m1->params.Has("_FlowTex")) << "no band texture: the shader draws a soft band";
}

}  // namespace
}  // namespace game
