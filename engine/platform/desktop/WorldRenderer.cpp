/*
 * Draws a frame's queued meshes with instancing, so that equal ones share a draw call. Begin
 * stores the camera and empties the queue; Flush sorts it, uploads the instance data in sorted
 * order and cuts that order into runs, each drawn by DrawRange with one call. UseProgram sends
 * camera and light to a program as it becomes current. Init must come first, with a GL context, as
 * it makes the standard programs, the mesh buffers and the instance buffer they share.
 */
#include "engine/platform/desktop/WorldRenderer.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace engine::desktop {

namespace {

constexpr int kFloatsPerInstance = 28;  // model (16), colour (4), emission rgb + unlit flag (4), uv (4)
// Seven vec4 attributes, which take locations 3 to 9 of kWorldVertex. A change to the instance
// layout must be made there, in the constant above and in Flush's packing together.
constexpr int kInstanceVectors = kFloatsPerInstance / 4;

// The vertex stage every world shader shares: per-vertex position, normal, uv; per-instance model
// matrix, colour and emission.
// The vertex stage every world shader shares: per-vertex position, normal, uv; per-instance model
// matrix, colour, emission and uv transform. Light is worked out here, per vertex: the meshes are
// flat-faced, so a directional light gives the same result as per pixel, at a fraction of the cost.
const char* kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in vec4 aUvTransform;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec3 vLight;     // ambient + diffuse
out float vSpecular;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose for rotation and scale without shear: divide by the squared axis lengths.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
    vNormal = n;
    vWorld = world.xyz;
    vUv = aUv * aUvTransform.xy + aUvTransform.zw;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vLight = ambient + uLightColor * max(dot(n, uToLight), 0.0);
    // A small highlight: the half-vector term to the 32nd power, by squaring.
    float s = max(dot(n, normalize(uToLight + normalize(uCameraPosition - world.xyz))), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;
    vSpecular = s * 0.18;
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProjection * world;
}
)";

// Lit or unlit, textured or plain: four programs from one source, so that no fragment pays for a
// branch it does not take (llvmpipe runs both sides of one).
const char* kStandardFragmentBody = R"(
precision mediump float;
in vec2 vUv;
in vec3 vLight;
in float vSpecular;
flat in vec4 vColor;
flat in vec4 vEmission;
uniform sampler2D uTexture;
out vec4 fragColor;
// Mesh uvs have v = 0 at the bottom of a face; textures are stored top row first.
vec2 TexUv(vec2 uv) { return vec2(uv.x, 1.0 - uv.y); }
void main() {
#if TEXTURED
    vec4 base = texture(uTexture, TexUv(vUv)) * vColor;
#else
    vec4 base = vColor;
#endif
#if LIT
    fragColor = vec4(base.rgb * vLight + vSpecular + vEmission.rgb, base.a);
#else
    fragColor = vec4(base.rgb + vEmission.rgb, base.a);
#endif
}
)";

std::string StandardVariant(bool lit, bool textured) {
    std::string source = "#version 300 es\n";
    source += lit ? "#define LIT 1\n" : "#define LIT 0\n";
    source += textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n";
    return source + kStandardFragmentBody;
}

// Index into programs_: bit 0 is set for lit and bit 1 for textured, so a lit textured draw is 3.
// Init must build the programs in this same order.
int VariantOf(const MeshDraw& d) {
    return (d.unlit ? 0 : 1) + (d.texture ? 2 : 0);
}

struct ProgramUniforms {
    GLint viewProjection, texture, toLight, lightColor, skyAmbient, groundAmbient, cameraPosition, time;
};

// A name the program does not use yields -1, and GL ignores a uniform set at -1. Unlit and custom
// programs can therefore go through the same code as lit ones.
ProgramUniforms Locate(GLuint program) {
    return {glGetUniformLocation(program, "uViewProjection"), glGetUniformLocation(program, "uTexture"),
            glGetUniformLocation(program, "uToLight"),        glGetUniformLocation(program, "uLightColor"),
            glGetUniformLocation(program, "uSkyAmbient"),     glGetUniformLocation(program, "uGroundAmbient"),
            glGetUniformLocation(program, "uCameraPosition"), glGetUniformLocation(program, "uTime")};
}

// True when two draws can be instances of one call, meaning that everything set per call is equal.
// Colour, emission, uv transform and the unlit flag travel with each instance, so with a custom
// shader the variant does not matter.
bool SameBatch(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.shader == b.shader && a.texture == b.texture &&
           a.shaderParams == b.shaderParams && (a.shader || VariantOf(a) == VariantOf(b));
}

}  // namespace

WorldRenderer::~WorldRenderer() {
    for (MeshBuffers& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
}

// Sets up everything that lasts longer than a frame. It returns false at the first program that
// fails to build, before any buffer is made.
bool WorldRenderer::Init(GLuint whiteTexture) {
    whiteTexture_ = whiteTexture;
    const char* names[4] = {"world-unlit", "world-lit", "world-unlit-textured", "world-lit-textured"};
    for (int v = 0; v < 4; ++v) {
        // Decodes the index the way VariantOf encodes it: odd is lit, 2 and above is textured.
        std::string source = StandardVariant(v % 2 == 1, v >= 2);
        programs_[v] = BuildProgram(names[v], kWorldVertex, source.c_str());
        if (!programs_[v]) return false;
    }

    // Created before the meshes, because each mesh's vertex array records pointers into it.
    glGenBuffers(1, &instanceBuffer_);
    instanceCapacity_ = 1024;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(instanceCapacity_ * kFloatsPerInstance * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);

    for (int s = 0; s < static_cast<int>(MeshShape::Count); ++s) {
        MeshData data = BuildMesh(static_cast<MeshShape>(s));
        MeshBuffers& m = meshes_[s];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glGenBuffers(1, &m.ibo);
        // Bound while the mesh's vertex array is bound, which stores it there; DrawRange then
        // needs to bind only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        // Attributes 0 to 2 keep pointing at the mesh's own buffer, since each pointer call has
        // already recorded it. The ones below read from the instance buffer instead.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        for (int k = 0; k < kInstanceVectors; ++k) {
            GLuint location = static_cast<GLuint>(3 + k);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, kFloatsPerInstance * sizeof(float),
                                  reinterpret_cast<void*>(static_cast<std::size_t>(k) * 4 * sizeof(float)));
            // A divisor of 1 moves these attributes on once per instance and not once per vertex.
            glVertexAttribDivisor(location, 1);
        }
    }
    glBindVertexArray(0);
    draws_.reserve(1024);
    order_.reserve(1024);
    instanceData_.reserve(1024 * kFloatsPerInstance);
    return CheckGl("WorldRenderer::Init");
}

GLuint WorldRenderer::BuildCustomProgram(const char* name, const char* fragmentSource) {
    return BuildProgram(name, kWorldVertex, fragmentSource);
}

void WorldRenderer::Begin(const Matrix4& view, const Matrix4& projection, Vector3 cameraPosition,
                          float time) {
    // With column vectors the right-hand matrix applies first: world to view, then view to clip
    // space.
    viewProjection_ = projection * view;
    cameraPosition_ = cameraPosition;
    time_ = time;
    draws_.clear();
}

// Makes a program current and sends it the frame's uniforms. They are stored per program, so each
// one needs them after Begin has changed the camera or the time.
void WorldRenderer::UseProgram(GLuint program) {
    glUseProgram(program);
    currentProgram_ = program;
    ProgramUniforms u = Locate(program);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection_.m);
    glUniform1i(u.texture, 0);
    // The light's direction says where the light travels, while the shader wants the way towards
    // it: light going straight down (0, -1, 0) is sent as (0, 1, 0).
    Vector3 d = -light_.direction.Normalized();
    glUniform3f(u.toLight, d.x, d.y, d.z);
    glUniform3f(u.lightColor, light_.color.r, light_.color.g, light_.color.b);
    glUniform3f(u.skyAmbient, light_.skyAmbient.r, light_.skyAmbient.g, light_.skyAmbient.b);
    glUniform3f(u.groundAmbient, light_.groundAmbient.r, light_.groundAmbient.g, light_.groundAmbient.b);
    glUniform3f(u.cameraPosition, cameraPosition_.x, cameraPosition_.y, cameraPosition_.z);
    glUniform1f(u.time, time_);
}

// Sorts, uploads and draws the queue. With an empty queue it only resets the counters and leaves
// the GL state alone.
void WorldRenderer::Flush() {
    drawCalls_ = 0;
    lastInstances_ = draws_.size();
    if (draws_.empty()) return;

    // Order: opaque before transparent; opaque grouped by batch key and front to back inside it
    // (early depth rejection); transparent strictly back to front.
    order_.clear();
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const MeshDraw& d = draws_[i];
        // The matrix is stored by columns, so elements 12 to 14 are its translation, the position
        // of the mesh's origin.
        Vector3 p{d.model.m[12], d.model.m[13], d.model.m[14]};
        // The squared distance sorts the same way as the distance and saves a square root. It is
        // taken to the mesh's origin, not to its nearest point.
        float depth = Dot(p - cameraPosition_, p - cameraPosition_);
        order_.push_back({0, depth, static_cast<std::uint32_t>(i)});
    }
    const std::vector<MeshDraw>& draws = draws_;
    std::sort(order_.begin(), order_.end(), [&draws](const SortEntry& x, const SortEntry& y) {
        const MeshDraw& a = draws[x.index];
        const MeshDraw& b = draws[y.index];
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) {
            // The sorting order outranks distance: a transparent draw with order 0 comes before
            // one with order 1 even when it is nearer to the camera.
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (x.depth != y.depth) return x.depth > y.depth;
            // std::sort does not keep the order of equal entries, so the queue index settles ties.
            // Without it, overlapping surfaces at equal depth could swap from frame to frame.
            return x.index < y.index;
        }
        // Which shader, texture or mesh comes first has no meaning; the point is to place equal
        // keys side by side. Every field SameBatch compares has to appear here, or draws that
        // could share a call would be scattered.
        if (a.shader != b.shader) return a.shader < b.shader;
        if (!a.shader && VariantOf(a) != VariantOf(b)) return VariantOf(a) < VariantOf(b);
        if (a.shaderParams != b.shaderParams) return a.shaderParams < b.shaderParams;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.index < y.index;
    });

    // One upload of every instance, in draw order.
    instanceData_.clear();
    for (const SortEntry& e : order_) {
        const MeshDraw& d = draws_[e.index];
        // Sixteen floats of matrix and twelve more make the 28 of kFloatsPerInstance, in the order
        // of the attribute locations.
        instanceData_.insert(instanceData_.end(), d.model.m, d.model.m + 16);
        const float extra[12] = {d.color.r,       d.color.g,       d.color.b,       d.color.a,
                                 d.emission.r,    d.emission.g,    d.emission.b,    d.unlit ? 1.0f : 0.0f,
                                 d.uvTransform.x, d.uvTransform.y, d.uvTransform.z, d.uvTransform.w};
        instanceData_.insert(instanceData_.end(), extra, extra + 12);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Doubles until everything fits, so 3000 instances raise 1024 to 4096. The new storage starts
    // without contents, which is fine because the whole frame is uploaded next.
    if (order_.size() > instanceCapacity_) {
        while (instanceCapacity_ < order_.size()) instanceCapacity_ *= 2;
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(instanceCapacity_ * kFloatsPerInstance * sizeof(float)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                    instanceData_.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // 0 matches no real program, so the first range calls UseProgram and this frame's camera,
    // light and time are sent.
    currentProgram_ = 0;

    std::size_t begin = 0;
    // Each run extends as long as its neighbours match the first draw. Only neighbours merge, so
    // the back-to-front order of transparent draws holds: a sequence A A B A becomes three calls
    // with 2, 1 and 1 instances.
    while (begin < order_.size()) {
        std::size_t end = begin + 1;
        const MeshDraw& first = draws_[order_[begin].index];
        while (end < order_.size()) {
            const MeshDraw& next = draws_[order_[end].index];
            if (next.transparent != first.transparent || !SameBatch(first, next)) break;
            ++end;
        }
        DrawRange(begin, end);
        begin = end;
    }
    // Puts back what the last range may have left changed. Depth writing matters most, since
    // clearing the depth buffer obeys the same mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Draws the entries from begin up to, but not including, end as instances of one mesh. The first
// entry stands for all of them in shader, texture and blending, so the range must be a run found
// by Flush.
void WorldRenderer::DrawRange(std::size_t begin, std::size_t end) {
    const MeshDraw& d = draws_[order_[begin].index];
    GLuint program = d.shader && d.shader->program ? d.shader->program : programs_[VariantOf(d)];
    if (program != currentProgram_) UseProgram(program);
    // Called for each range, even when the program is unchanged, since the parameters may be
    // different.
    if (d.shader && d.shader->apply) d.shader->apply(program, d.shaderParams);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture : whiteTexture_);
    if (d.transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces test depth but do not write it, so one never hides another that is
        // drawn after it.
        glDepthMask(GL_FALSE);
        // Blended surfaces are mostly overlays lying on others (lock covers, glows): pulled a hair
        // towards the camera, they win the depth test instead of flickering in stripes.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
    }
    const MeshBuffers& m = meshes_[static_cast<int>(d.mesh)];
    glBindVertexArray(m.vao);
    // The instance attributes start at this batch's first instance.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int k = 0; k < kInstanceVectors; ++k) {
        GLuint location = static_cast<GLuint>(3 + k);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, kFloatsPerInstance * sizeof(float),
            reinterpret_cast<void*>((begin * kFloatsPerInstance + static_cast<std::size_t>(k) * 4) *
                                    sizeof(float)));
    }
    // The null pointer is an offset of 0 into the index buffer held by the vertex array, so the
    // whole mesh is drawn.
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(end - begin));
    ++drawCalls_;
}

}  // namespace engine::desktop
