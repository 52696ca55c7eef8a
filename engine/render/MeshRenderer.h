#pragma once
// Draws a mesh of its object with a material: pure data that a renderer reads each frame.
//
// Meshes, in the object's local space:
//   Box    the unit cube centred on the origin (-0.5..0.5 on each axis);
//   Quad   the unit square in the local x-y plane, centred, facing -z (towards a camera that
//          looks along +z), uv (0,0) at its bottom-left corner;
//   Named  a mesh resource given by meshName (a path under assets/).
//
// A renderer draws a MeshRenderer when it is enabled, its object is active in the hierarchy and
// it has a material. Lower sortingOrder draws first; equal orders keep creation order for opaque
// surfaces and back-to-front order for blended ones.
//
// Per-renderer values apply over the shared material without copying it, so copies of one
// template can show different states of the same material (each pipe scrolls its own texture):
//   textureOffset  added to the material's textureOffset;
//   overrides      named shader inputs that replace the material's params of the same name.

#include <string>
#include <string_view>

#include "engine/animation/AnimatedProperty.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class MeshKind { Box, Quad, Named };

class MeshRenderer : public ComponentOf<MeshRenderer>, public AnimatedProperty {
public:
    // Animated float properties this renderer understands; any other name sets a float override.
    static constexpr std::string_view kTextureOffsetX = "textureOffset.x";
    static constexpr std::string_view kTextureOffsetY = "textureOffset.y";

    MeshKind mesh = MeshKind::Box;
    std::string meshName;
    MaterialRef material;
    int sortingOrder = 0;
    Vector2 textureOffset{0, 0};
    ShaderParams overrides;

    const MaterialRef& GetMaterial() const { return material; }
    void SetMaterial(MaterialRef m) { material = std::move(m); }

    bool SetAnimatedFloat(std::string_view property, float value) override {
        if (property == kTextureOffsetX)
            textureOffset.x = value;
        else if (property == kTextureOffsetY)
            textureOffset.y = value;
        else
            overrides.SetFloat(property, value);
        return true;
    }
};

}  // namespace engine
