#pragma once
// Draws the 3D scene in as few calls as it can: every mesh drawn is an instance; consecutive
// instances with the same mesh, shader, texture and material parameters become one instanced draw.
// Opaque instances are drawn first, front to back within a batch key; alpha-blended ones after,
// back to front. All buffers are kept between frames: a warm frame allocates nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/desktop/Gl.h"
#include "engine/platform/desktop/Meshes.h"

namespace engine::desktop {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// A shader beyond the standard lit one. Its program uses the standard vertex layout (see
// WorldRenderer.cpp) and gets the camera uniforms, uTime and uTexture; `apply` sets its own
// uniforms from the material's parameters before a batch that uses it.
struct CustomShader {
    GLuint program = 0;
    // The shader's own texture inputs and the texture unit each is bound to (2 and up).
    std::vector<std::pair<std::string, int>> samplers;
    std::function<void(GLuint program, const void* params)> apply;
};

struct MeshDraw {
    Matrix4 model;
    Rgba color;
    Rgba emission{0, 0, 0, 0};        // added light (rgb); a unused
    GLuint texture = 0;               // 0: plain white
    Vector4 uvTransform{1, 1, 0, 0};  // uv * (x, y) + (z, w)
    MeshShape mesh = MeshShape::Box;
    int sortingOrder = 0;  // lower first, for blended surfaces
    bool transparent = false;
    bool unlit = false;
    const CustomShader* shader = nullptr;
    const void* shaderParams = nullptr;  // passed to shader->apply; part of the batch key
};

struct DirectionalLight {
    Vector3 direction{0.35f, -1.0f, 0.55f};  // the way the light travels
    Rgba color{0.80f, 0.78f, 0.74f, 1};
    Rgba skyAmbient{0.46f, 0.48f, 0.56f, 1};
    Rgba groundAmbient{0.22f, 0.20f, 0.24f, 1};
};

class WorldRenderer {
public:
    WorldRenderer() = default;
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // whiteTexture: the shared 1×1 white texture (the caller owns it), drawn for untextured meshes.
    bool Init(GLuint whiteTexture);
    // Starts a frame's list; view and projection follow the engine's left-handed convention.
    void Begin(const Matrix4& view, const Matrix4& projection, Vector3 cameraPosition, float time);
    void Submit(const MeshDraw& draw) { draws_.push_back(draw); }
    void SetLight(const DirectionalLight& light) { light_ = light; }
    // Sorts and draws everything submitted since Begin.
    void Flush();

    // A compiled program for a custom shader from a fragment source in the standard interface.
    GLuint BuildCustomProgram(const char* name, const char* fragmentSource);

    int LastDrawCalls() const { return drawCalls_; }
    std::size_t LastInstanceCount() const { return lastInstances_; }

private:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct SortEntry {
        std::uint64_t key;
        float depth;
        std::uint32_t index;
    };
    void DrawRange(std::size_t begin, std::size_t end);
    void UseProgram(GLuint program);

    MeshBuffers meshes_[static_cast<int>(MeshShape::Count)];
    GLuint instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;  // in instances
    GLuint programs_[4] = {};           // unlit, lit, unlit textured, lit textured
    GLuint whiteTexture_ = 0;           // not owned
    std::vector<MeshDraw> draws_;
    std::vector<SortEntry> order_;
    std::vector<float> instanceData_;
    Matrix4 viewProjection_;
    Vector3 cameraPosition_;
    float time_ = 0;
    DirectionalLight light_;
    int drawCalls_ = 0;
    std::size_t lastInstances_ = 0;
    GLuint currentProgram_ = 0;
};

}  // namespace engine::desktop
