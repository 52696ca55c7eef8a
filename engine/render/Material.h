#pragma once
// How a surface looks: pure data that a renderer reads. Materials are shared between renderers
// through std::shared_ptr; swapping a renderer's look means pointing it at another Material
// (changing a shared Material changes every renderer that uses it).
//
// What a renderer does with the fields:
//   colour      multiplies the texture (or is the surface colour when there is no texture);
//   texture     a path under assets/ ("textures/pipe.png"); empty means untextured;
//   uv          uv * textureScale + textureOffset (a scrolling texture animates the offset);
//   shader      a shader name the renderer knows ("unlit" when empty); unknown names draw as unlit;
//   alphaBlend  drawn after opaque surfaces, back to front, with straight-alpha blending;
//   params      extra named inputs for the shader ("_MoveSpeed", "_FlowTex", "_Tiling", …).

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/ShaderParams.h"

namespace engine {

struct Material {
    static constexpr const char* kDefaultShader = "unlit";

    std::string name;
    std::string shader;  // empty = kDefaultShader
    Color color = Color::White();
    std::string texture;
    Vector2 textureOffset{0, 0};
    Vector2 textureScale{1, 1};
    bool alphaBlend = false;
    ShaderParams params;

    const char* ShaderName() const { return shader.empty() ? kDefaultShader : shader.c_str(); }
};

using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef MakeMaterial(std::string name, const Color& color = Color::White()) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    return m;
}

}  // namespace engine
