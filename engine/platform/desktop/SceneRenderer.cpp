/*
 * Collects what a world shows into three renderers (meshes, world texts, UI) and flushes them in
 * that order. Render begins all three, then walks the scene tree: meshes are submitted as they are
 * met, while texts go into a list that is drawn after the walk. Canvas items and the overlay
 * follow, still before the flush. Materials pick a shader by name, and a callback stored with each
 * custom shader passes the material's parameters to its uniforms. Init creates the white texture
 * and the renderers' state, so it has to succeed before the first frame.
 */
#include "engine/platform/desktop/SceneRenderer.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Camera.h"
#include "engine/platform/desktop/FrameTarget.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::desktop {

namespace {

Rgba ToRgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Maps x' = a*x + c*y + tx and y' = b*x + d*y + ty onto a matrix addressed as At(row, column),
// with the translation in column 3. Entries not written here keep the Matrix4 defaults.
Matrix4 FromAffine(const Affine2& a) {
    Matrix4 m;
    m.At(0, 0) = a.a;
    m.At(1, 0) = a.b;
    m.At(0, 1) = a.c;
    m.At(1, 1) = a.d;
    m.At(0, 3) = a.tx;
    m.At(1, 3) = a.ty;
    return m;
}

TextAlign ToAlign(TextAlignment a) {
    // Converts by number, so both enums must list the alignments in the same order; a value
    // inserted into just one of them would silently shift the rest.
    return static_cast<TextAlign>(static_cast<int>(a));
}

// The value under `name`, looked up in the renderer's overrides before the material's own.
const ShaderParams::Entry* Param(const MeshRenderer& r, const Material& m, const char* name) {
    // An override wins by name alone, whatever its kind. Callers check the kind afterwards, so an
    // override of the wrong kind hides the material's value and neither is applied.
    if (const ShaderParams::Entry* e = r.overrides.Find(name)) return e;
    return m.params.Find(name);
}

MeshShape ShapeOf(const MeshRenderer& r) {
    switch (r.mesh) {
        case MeshKind::Box:
            return MeshShape::Box;
        case MeshKind::Quad:
            return MeshShape::Quad;
        case MeshKind::Named:
            break;
    }
    // Only named meshes get here. A name that matches nothing is drawn as a plain box, without a
    // warning.
    if (r.meshName == "BevelBox") return MeshShape::BevelBox;
    if (r.meshName == "Cylinder") return MeshShape::Cylinder;
    if (r.meshName == "Plane") return MeshShape::Plane;
    if (r.meshName == "Quad") return MeshShape::Quad;
    return MeshShape::Box;
}

}  // namespace

// textures_ is built from the member assetDir_, because the parameter has already been moved from.
// This relies on assetDir_ being declared before textures_ in the class.
SceneRenderer::SceneRenderer(std::string assetDir, std::string cacheDir)
    : assetDir_(std::move(assetDir)), cacheDir_(std::move(cacheDir)), textures_(assetDir_) {}

// The GL names are deleted directly, so the context that created them must still be current when
// the renderer is destroyed.
SceneRenderer::~SceneRenderer() {
    if (noTexture_) glDeleteTextures(1, &noTexture_);
    for (NamedShader& s : shaders_) {
        if (s.world.program) glDeleteProgram(s.world.program);
        if (s.ui.program) glDeleteProgram(s.ui.program);
    }
}

bool SceneRenderer::Init() {
    // The one 1×1 white texture: what untextured meshes, images and shaded UI draw with.
    const unsigned char white[4] = {255, 255, 255, 255};
    // Created before the renderers are initialised, since each of them is handed this texture's
    // id.
    glGenTextures(1, &noTexture_);
    glBindTexture(GL_TEXTURE_2D, noTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // There are no mipmaps, and GL's default minifying filter expects them; without this setting
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (!world_.Init(noTexture_)) return false;
    // A missing font is not fatal: the text renderers still get the atlas pointer, and Init goes
    // on to succeed if they do.
    if (!font_.Load(assetDir_ + "/fonts/Lato-Black.ttf", true, cacheDir_))
        Log::Warning("texts are not drawn: the font did not load");
    if (!ui_.Init(&font_, noTexture_) || !worldText_.Init(&font_, noTexture_)) return false;
    worldTexts_.reserve(256);
    return true;
}

namespace {

// Gives each of the program's own samplers a fixed texture unit from 2 up (0 and 1 are the
// surface texture and the glyph atlas).
void AssignSamplers(CustomShader& shader) {
    GLint count = 0;
    glGetProgramiv(shader.program, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i writes to the program in use, so the program has to be bound before units are
    // assigned.
    glUseProgram(shader.program);
    int unit = 2;
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(shader.program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        // Skipped uniforms use up no unit. Active samplers uTexture, uNoise and uMask, listed in
        // that order, give uNoise unit 2 and uMask unit 3.
        if (type != GL_SAMPLER_2D) continue;
        if (std::strcmp(name, "uTexture") == 0 || std::strcmp(name, "uGlyphs") == 0) continue;
        glUniform1i(glGetUniformLocation(shader.program, name), unit);
        shader.samplers.emplace_back(name, unit);
        ++unit;
    }
    glUseProgram(0);
}

}  // namespace

bool SceneRenderer::RegisterShader(const std::string& name, const char* worldFragment,
                                   const char* uiFragment) {
    // The entry is placed in the deque before anything points at it: the callbacks below and later
    // draws keep its address, which stays valid as more shaders are added at the end.
    shaders_.emplace_back();
    NamedShader& s = shaders_.back();
    s.name = name;
    if (worldFragment) s.world.program = world_.BuildCustomProgram(name.c_str(), worldFragment);
    if (uiFragment) s.ui.program = ui_.BuildCustomProgram(name.c_str(), uiFragment);
    // Registration is all or nothing. If one of two sources fails to build, the other program is
    // deleted too, and no half-working entry is left under the name.
    if ((worldFragment && !s.world.program) || (uiFragment && !s.ui.program)) {
        Log::Error("shader " + name + " is not usable; its materials draw unlit");
        if (s.world.program) glDeleteProgram(s.world.program);
        if (s.ui.program) glDeleteProgram(s.ui.program);
        shaders_.pop_back();
        return false;
    }
    for (CustomShader* shader : {&s.world, &s.ui}) {
        if (!shader->program) continue;
        AssignSamplers(*shader);
        // Captures the address of the stored shader, not a copy, so the callback sees the sampler
        // units that AssignSamplers has just recorded.
        shader->apply = [this, shader](GLuint, const void* material) { ApplyParams(*shader, material); };
    }
    return true;
}

const SceneRenderer::NamedShader* SceneRenderer::FindShader(const char* name) const {
    // Searches in order of registration, so the first entry wins when a name was registered twice.
    for (const NamedShader& s : shaders_)
        if (std::strcmp(s.name.c_str(), name) == 0) return &s;
    return nullptr;
}

// Expects the shader's program to be in use, because the glUniform calls act on the current
// program. The pointer is the shaderParams value set by SubmitMesh or DrawCanvases. Only the
// material's own parameters are read; a mesh renderer's overrides do not reach custom uniforms
// this way.
void SceneRenderer::ApplyParams(const CustomShader& shader, const void* materialPointer) {
    const auto* material = static_cast<const Material*>(materialPointer);
    // Every texture input gets the material's texture of that name, or the 1 × 1 stand-in (so
    // a shader can tell "no texture" by its size).
    for (const auto& [name, unit] : shader.samplers) {
        const std::string* path = material ? material->params.GetTexture(name) : nullptr;
        GLuint id = path ? textures_.Get(*path).id : 0;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, id ? id : noTexture_);
    }
    glActiveTexture(GL_TEXTURE0);
    if (!material) return;
    for (const ShaderParams::Entry& e : material->params.Entries()) {
        if (e.kind == ShaderParams::Kind::Texture) continue;
        GLint location = glGetUniformLocation(shader.program, e.name.c_str());
        // A parameter the shader does not declare, or that its compiler dropped, has location -1
        // and is skipped.
        if (location < 0) continue;
        if (e.kind == ShaderParams::Kind::Float)
            glUniform1f(location, e.value.x);
        else
            glUniform4f(location, e.value.x, e.value.y, e.value.z, e.value.w);
    }
}

// Only stores the values; they take effect in the next Render that finds no main camera.
void SceneRenderer::SetFallbackCamera(Vector3 position, Vector3 target, float fovY) {
    fallbackPosition_ = position;
    fallbackTarget_ = target;
    fallbackFov_ = fovY;
}

// The renderer must have a material, which Visit checks before calling.
void SceneRenderer::SubmitMesh(const MeshRenderer& r, const SceneObject& object) {
    const Material& m = *r.material;
    MeshDraw d;
    d.model = object.LocalToWorld();
    Color color = m.color;
    if (const ShaderParams::Entry* tint = Param(r, m, "_Tint");
        tint && tint->kind == ShaderParams::Kind::Vector)
        color = color * Color{tint->value.x, tint->value.y, tint->value.z, tint->value.w};
    d.color = ToRgba(color);
    // The glow is based on the tinted colour, so a block glows in its own colour. A red of 0.8
    // with a glow of 0.25 adds 0.2 of red light.
    if (const ShaderParams::Entry* glow = Param(r, m, "_Glow");
        glow && glow->kind == ShaderParams::Kind::Float)
        d.emission = {color.r * glow->value.x, color.g * glow->value.x, color.b * glow->value.x, 0};
    if (!m.texture.empty()) d.texture = textures_.Get(m.texture).id;
    // The scale comes from the material alone, but the two offsets add up, so one renderer can
    // shift its texture without changing a shared material.
    d.uvTransform = {m.textureScale.x, m.textureScale.y, m.textureOffset.x + r.textureOffset.x,
                     m.textureOffset.y + r.textureOffset.y};
    d.mesh = ShapeOf(r);
    d.transparent = m.alphaBlend;
    d.sortingOrder = r.sortingOrder;
    // "lit" is tested first, so a shader registered under that name is not used for meshes. A
    // shader registered with only a UI source has no world program and falls through to unlit.
    const char* shader = m.ShaderName();
    if (std::strcmp(shader, "lit") == 0) {
        d.unlit = false;
    } else if (const NamedShader* custom = FindShader(shader); custom && custom->world.program) {
        d.shader = &custom->world;
        d.shaderParams = &m;
    } else {
        d.unlit = true;
    }
    world_.Submit(d);
}

void SceneRenderer::Visit(SceneObject& object) {
    // An inactive or destroyed object hides its whole subtree, while a disabled component below is
    // skipped by itself.
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (!component->Enabled()) continue;
        if (auto* canvas = dynamic_cast<Canvas*>(component)) {
            (void)canvas;
            return;  // drawn by the UI pass
        }
        if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
            if (mesh->material) SubmitMesh(*mesh, object);
        } else if (auto* text = dynamic_cast<Text*>(component)) {
            // Bare pointers are enough here, as Render draws from the list later in the same call
            // and clears it at the start of the next one.
            if (!text->text.empty()) worldTexts_.push_back({text, &object});
        }
    }
    for (SceneObject* child : object.Children()) Visit(*child);
}

void SceneRenderer::DrawWorldText(const Text& text, const SceneObject& object) {
    // A text in the world has no parent rectangle: its size is its sizeDelta, around its pivot.
    const RectTransform* rt = object.GetComponent<RectTransform>();
    Vector2 size = rt ? rt->sizeDelta : Vector2{100, 100};
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    // Places the pivot at the object's origin. The default size of 100 x 100 with pivot 0.5, 0.5
    // spans -50 to 50 on both axes.
    Rect local{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    TextDraw t;
    t.rect = {local.x, local.y, local.x + local.width, local.y + local.height};
    t.transform = object.LocalToWorld();
    t.text = text.text;
    t.size = text.fontSize;
    t.color = ToRgba(text.color);
    t.align = ToAlign(text.alignment);
    t.outlineWidth = text.outlineWidth;
    t.outlineColor = ToRgba(text.outlineColor);
    worldText_.DrawText(t);
}

void SceneRenderer::DrawCanvases(World& world) {
    const std::vector<UiDrawItem>& items = world.GetRuntime().Ui().DrawList();
    // Counts the items in the list, including those skipped below.
    stats_.uiItems = items.size();
    for (const UiDrawItem& item : items) {
        const float det = item.toScreen.Determinant();
        // A zero determinant means the item is squashed to a line or a point and has no area to
        // draw.
        if (det == 0) continue;
        const Matrix4 transform = FromAffine(item.toScreen);
        // The determinant is the area scale, so its root is the length scale: 2 x 2 gives 4 and
        // then 2, and an uneven 1 x 4 also gives 2. The absolute value allows for mirrored
        // transforms.
        const float pixelsPerUnit = std::sqrt(std::fabs(det));
        const UiRect rect{item.rect.x, item.rect.y, item.rect.x + item.rect.width,
                          item.rect.y + item.rect.height};
        if (item.image) {
            const Image& image = *item.image;
            ImageDraw d;
            d.rect = rect;
            d.transform = transform;
            d.pixelsPerUnit = pixelsPerUnit;
            d.color = ToRgba(image.color);
            if (!image.sprite.empty()) d.texture = textures_.Get(image.sprite).id;
            d.cornerRadius = image.cornerRadius;
            if (image.material) {
                const NamedShader* custom = FindShader(image.material->ShaderName());
                if (custom && custom->ui.program) {
                    d.shader = &custom->ui;
                    // Only a bare pointer is passed on; the draw does not keep the material alive.
                    d.shaderParams = image.material.get();
                }
            }
            d.fillAmount = image.fillAmount;
            if (image.fillMethod == engine::FillMethod::Horizontal) {
                d.fill = FillMethod::Horizontal;
                d.fillOrigin = 0;
            } else if (image.fillMethod == engine::FillMethod::Radial) {
                d.fill = FillMethod::Radial360;
                d.fillOrigin = 2;  // from the top, clockwise
                d.fillClockwise = true;
            }
            ui_.DrawImage(d);
        }
        // Submitted after the image of the same item, so that the text follows its background in
        // drawing order.
        if (item.text && !item.text->text.empty()) {
            const Text& text = *item.text;
            TextDraw t;
            t.rect = rect;
            t.transform = transform;
            t.pixelsPerUnit = pixelsPerUnit;
            t.text = text.text;
            t.size = text.fontSize;
            t.color = ToRgba(text.color);
            t.align = ToAlign(text.alignment);
            t.outlineWidth = text.outlineWidth;
            t.outlineColor = ToRgba(text.outlineColor);
            ui_.DrawText(t);
        }
    }
}

void SceneRenderer::RenderFrame(World& world, FrameTarget& target, int width, int height, int samples) {
    target.Ensure(width, height, samples);
    target.BindForDrawing();
    glClearColor(0.11f, 0.12f, 0.17f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float time = static_cast<float>(world.GetRuntime().Clock().Time());
    // Uses the size the target reports after Ensure, not the size that was asked for.
    Render(world, target.Width(), target.Height(), time);
    target.ResolveAndBlit();
}

void SceneRenderer::Render(World& world, int width, int height, float time) {
    // Only the fallback camera uses this aspect; a main camera supplies its own projection. The
    // height check avoids a division by zero.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Vector3 eye = fallbackPosition_;
    if (Camera* camera = Camera::Main()) {
        view_ = camera->ViewMatrix();
        projection_ = camera->ProjectionMatrix();
        eye = camera->Owner()->Position();
    } else {
        view_ = Matrix4::LookAt(fallbackPosition_, fallbackTarget_, Vector3::Up());
        projection_ = Matrix4::Perspective(fallbackFov_, aspect, 0.1f, 100.0f);
    }
    // All three renderers begin before anything is submitted, because the walk, the canvases and
    // the overlay add to them in turn.
    world_.Begin(view_, projection_, eye, time);
    worldText_.BeginWorld(projection_ * view_, time);
    ui_.Begin(width, height, time);

    worldTexts_.clear();
    for (SceneObject* root : world.Roots()) Visit(*root);
    for (const auto& [text, object] : worldTexts_) DrawWorldText(*text, *object);
    DrawCanvases(world);
    // Runs before the flush, so what the overlay submits is drawn in this frame together with the
    // world's own items.
    if (overlay_) overlay_(*this, width, height);

    // The flush order decides the layering: meshes, then world texts, then the UI on top. The draw
    // call counts are read only after it.
    world_.Flush();
    worldText_.End();
    ui_.End();
    stats_.worldDrawCalls = world_.LastDrawCalls();
    stats_.worldTextDrawCalls = worldText_.LastDrawCalls();
    stats_.uiDrawCalls = ui_.LastDrawCalls();
    stats_.meshes = world_.LastInstanceCount();
    stats_.worldTexts = worldTexts_.size();
}

}  // namespace engine::desktop
