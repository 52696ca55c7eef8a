#include "game/ui/FlowLightShader.h"

#include "engine/core/Platform.h"
#include "game/ui/SetFlowTexMaterial.h"

// The flowing-light shader: a soft band of light that sweeps across a surface over and over.
// Its inputs are the material's parameters of the same names:
//   _FlowTex          texture of the band (its alpha shapes the band; without one a soft
//                     procedural band is used)
//   _FlowlightColor   colour of the light (alpha scales it)
//   _MoveSpeed        sweeps per four seconds
//   _Tiling           (x, y): how often the band texture repeats across the picture
//   _AmScale          amplitude: how far the band wavers as it moves
//   _Width            width of the band, as a share of the picture
//   _WidthRate, _HeightRate, _XOffset, _YOffset   where the picture lies inside its texture, so
//                     the band crosses the picture and not the whole texture
//   _ClipSoftX, _ClipSoftY   softness of the band's fade at the picture's edges, in hundredths

namespace game {

namespace {

#define FLOW_COMMON                                                                                     \
    "uniform sampler2D _FlowTex;\n"                                                                     \
    "uniform vec4 _FlowlightColor;\n"                                                                   \
    "uniform float _MoveSpeed;\n"                                                                       \
    "uniform vec4 _Tiling;\n"                                                                           \
    "uniform float _AmScale;\n"                                                                         \
    "uniform float _Width;\n"                                                                           \
    "uniform float _WidthRate;\n"                                                                       \
    "uniform float _HeightRate;\n"                                                                      \
    "uniform float _XOffset;\n"                                                                         \
    "uniform float _YOffset;\n"                                                                         \
    "uniform float _ClipSoftX;\n"                                                                       \
    "uniform float _ClipSoftY;\n"                                                                       \
    "uniform float uTime;\n"                                                                            \
    "vec2 TexUv(vec2 uv) { return vec2(uv.x, 1.0 - uv.y); }\n"                                          \
    "float FlowLight(vec2 uv) {\n"                                                                      \
    "    vec2 rate = vec2(_WidthRate, _HeightRate);\n"                                                  \
    "    rate = vec2(rate.x == 0.0 ? 1.0 : rate.x, rate.y == 0.0 ? 1.0 : rate.y);\n"                    \
    "    vec2 pic = (uv - vec2(_XOffset, _YOffset)) / rate;\n"                                          \
    "    vec2 tiling = vec2(_Tiling.x == 0.0 ? 1.0 : _Tiling.x, _Tiling.y == 0.0 ? 1.0 : _Tiling.y);\n" \
    "    float width = _Width > 0.0 ? _Width * 0.25 : 0.25;\n"                                          \
    "    float phase = fract(uTime * _MoveSpeed * 0.25);\n"                                             \
    "    float wave = sin(pic.y * 6.2831 + uTime * 3.0) * _AmScale;\n"                                  \
    "    float x = pic.x + pic.y * 0.35 + wave - (phase * (1.0 + 2.0 * width + 0.35) - width);\n"       \
    "    vec2 bandUv = vec2(x / (2.0 * width) + 0.5, pic.y) * tiling;\n"                                \
    "    vec2 bandTexUv = TexUv(bandUv);\n"                                                             \
    "    float band = textureSize(_FlowTex, 0).x > 1\n"                                                 \
    "        ? texture(_FlowTex, bandTexUv).a * step(0.0, bandUv.x) * step(bandUv.x, tiling.x)\n"       \
    "        : 1.0 - smoothstep(0.0, width, abs(x));\n"                                                 \
    "    vec2 soft = max(vec2(_ClipSoftX, _ClipSoftY) * 0.01, vec2(1e-3));\n"                           \
    "    vec2 edge = smoothstep(vec2(0.0), soft, pic) * smoothstep(vec2(0.0), soft, 1.0 - pic);\n"      \
    "    return band * edge.x * edge.y;\n"                                                              \
    "}\n"

const char* kWorld =
    "#version 300 es\n"
    "precision mediump float;\n"
    "in vec3 vNormal;\n"
    "in vec3 vWorld;\n"
    "in vec2 vUv;\n"
    "flat in vec4 vColor;\n"
    "flat in vec4 vEmission;\n"
    "uniform sampler2D uTexture;\n" FLOW_COMMON
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 base = texture(uTexture, TexUv(vUv)) * vColor;\n"
    "    vec3 light = _FlowlightColor.rgb * _FlowlightColor.a * FlowLight(fract(vUv));\n"
    "    fragColor = vec4(base.rgb + light + vEmission.rgb, base.a);\n"
    "}\n";

const char* kUi =
    "#version 300 es\n"
    "precision mediump float;\n"
    "in vec2 vUv;\n"
    "in vec2 vLocal;\n"
    "flat in float vPixelsPerUnit;\n"
    "in vec4 vColor;\n"
    "flat in vec4 vShape;\n"
    "flat in vec4 vFill;\n"
    "uniform sampler2D uTexture;\n" FLOW_COMMON
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 color = texture(uTexture, TexUv(vUv)) * vColor;\n"
    "    vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));\n"
    "    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;\n"
    "    color.a *= clamp(0.5 - dist * vPixelsPerUnit, 0.0, 1.0);\n"
    "    if (color.a <= 0.0) discard;\n"
    "    vec3 light = _FlowlightColor.rgb * _FlowlightColor.a * FlowLight(vUv);\n"
    "    fragColor = vec4(color.rgb + light, color.a);\n"
    "}\n";

#undef FLOW_COMMON

}  // namespace

bool RegisterFlowLightShader(engine::Platform& platform) {
    return platform.RegisterShader(SetFlowTexMaterial::ShaderFlowlight, kWorld, kUi);
}

}  // namespace game
