/*
 * Checks the named shader values and how renderers combine them with shared materials. A parameter
 * set holds one value per name, and setting a name again replaces the value, even with another
 * kind. A renderer refers to a material that others may share, while animated values go into the
 * renderer itself.
 */
#include "engine/render/ShaderParams.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

TEST(ShaderParamsTest, OneKindPerNameInFirstSetOrder) {
    ShaderParams p;
    p.SetFloat("_MoveSpeed", 2);
    p.SetTexture("_FlowTex", "textures/flow.png");
    p.SetColor("_FlowlightColor", Color{1, 0.5f, 0, 1});
    p.SetFloat("_MoveSpeed", 3);            // same name: replaced in place
    p.SetVector("_FlowTex", {1, 1, 0, 0});  // another kind: the texture goes
    // Five calls leave three entries. Replacing a value keeps its position, so _FlowTex stays at
    // index 1 even though it changed from a texture to a vector.
    ASSERT_EQ(p.Entries().size(), 3u);
    EXPECT_EQ(p.Entries()[0].name, "_MoveSpeed");
    EXPECT_EQ(p.Entries()[1].name, "_FlowTex");
    EXPECT_EQ(p.GetFloat("_MoveSpeed"), 3);
    EXPECT_EQ(p.GetTexture("_FlowTex"), nullptr);
    EXPECT_EQ(p.GetVector("_FlowTex"), (Vector4{1, 1, 0, 0}));
    EXPECT_EQ(p.GetColor("_FlowlightColor"), (Color{1, 0.5f, 0, 1}));
    // Asking for the wrong kind or a missing name gives the fallback.
    EXPECT_EQ(p.GetFloat("_FlowlightColor", -1), -1);
    EXPECT_EQ(p.GetFloat("_Missing", 7), 7);
    EXPECT_TRUE(p.Remove("_MoveSpeed"));
    EXPECT_FALSE(p.Has("_MoveSpeed"));
}

TEST(MeshRendererTest, SharedMaterialSwapAndPerRendererValues) {
    Runtime runtime;
    MaterialRef base = MakeMaterial("base", Color::White());
    MaterialRef dim = MakeMaterial("dim", Color::Gray());
    SceneObject* templ = runtime.GetWorld().Create("block");
    auto* r = templ->AddComponent<MeshRenderer>();
    r->SetMaterial(base);
    SceneObject* copy = runtime.GetWorld().Instantiate(*templ);
    auto* rc = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(rc->GetMaterial(), base) << "copies share the material";
    rc->SetMaterial(dim);
    EXPECT_EQ(r->GetMaterial(), base) << "a swap changes one renderer only";
    // This name is routed to the textureOffset field; a name such as _Glow goes into the
    // renderer's overrides.
    rc->SetAnimatedFloat(MeshRenderer::kTextureOffsetY, 0.25f);
    rc->SetAnimatedFloat("_Glow", 0.5f);
    EXPECT_EQ(rc->textureOffset.y, 0.25f);
    EXPECT_EQ(rc->overrides.GetFloat("_Glow"), 0.5f);
    EXPECT_EQ(r->textureOffset.y, 0) << "per-renderer values are not shared";
    // Had the animated value been written into this material, the original block would show it
    // too.
    EXPECT_FALSE(base->params.Has("_Glow"));
}

}  // namespace
}  // namespace engine
