#pragma once
// Draws images and texts as if in the order it is given: the user interface over the world (screen
// pixels, origin bottom left, y up) or texts placed in the world. Every element is a rectangle in
// its own units with a matrix to the target space. Images and text share one vertex stream: the
// sprite is on texture unit 0 and the glyph atlas on unit 1. A batch is one draw of one program,
// sprite texture and custom shader. On the screen, a quad joins the latest batch of its kind when
// nothing drawn after that batch overlaps it (so the result is the same as drawing in order): the
// texts of a whole HUD become one draw, its plain panels another. Buffers are kept between frames.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/platform/desktop/FontAtlas.h"
#include "engine/platform/desktop/Gl.h"
#include "engine/platform/desktop/TextLayout.h"
#include "engine/platform/desktop/WorldRenderer.h"

namespace engine::desktop {

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };

struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the element's own units
};

struct ImageDraw {
    UiRect rect;
    Matrix4 transform;        // own units to the target space (identity: own units are pixels)
    float pixelsPerUnit = 1;  // screen pixels per own unit, for the one-pixel soft edge
    Rgba color;
    GLuint texture = 0;  // 0: solid colour
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float cornerRadius = 0;  // own units; rounded rectangle when > 0
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    const CustomShader* shader = nullptr;
    const void* shaderParams = nullptr;
};

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextDraw {
    UiRect rect;
    Matrix4 transform;
    float pixelsPerUnit = 1;
    std::string_view text;
    float size = 32;  // own units (the em height)
    Rgba color;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    // A dark edge around the glyphs (counter-style digits); width in own units, 0 for none.
    float outlineWidth = 0;
    Rgba outlineColor{0, 0, 0, 0.6f};
    // Scales the text down to fit the rectangle's width instead of wrapping.
    bool shrinkToFit = false;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // whiteTexture: the shared 1×1 white texture (the caller owns it), drawn where nothing else is.
    bool Init(const FontAtlas* font, GLuint whiteTexture);
    // Screen drawing: own units are pixels unless a draw's transform says otherwise.
    void Begin(int screenWidth, int screenHeight, float time);
    // Drawing in the world: transforms give world positions; depth-tested, not depth-writing.
    void BeginWorld(const Matrix4& viewProjection, float time);
    void DrawImage(const ImageDraw& image);
    void DrawText(const TextDraw& text);
    void End();

    // A program for a custom UI shader from a fragment source in the standard interface.
    GLuint BuildCustomProgram(const char* name, const char* fragmentSource);

    int LastDrawCalls() const { return drawCalls_; }
    // The batches gathered since Begin, in draw order: for each, the red byte of its quads' colour,
    // in order (to follow what is drawn where without a GL context).
    std::vector<std::vector<int>> PendingBatches() const;
    const FontAtlas* Font() const { return font_; }

private:
    struct Vertex {
        float x, y, z, u, v;
        float localX, localY, pixelsPerUnit;  // own units from the rectangle's centre
        std::uint8_t color[4];
        float halfWidth, halfHeight, radius, mode;
        float fillAmount, fillOrigin, fillClockwise, fillMethod;
    };
    enum Variant { kText, kSolid, kSprite, kRadial, kVariantCount };
    struct Batch {
        int variant = 0;
        GLuint texture = 0;
        const CustomShader* shader = nullptr;
        const void* shaderParams = nullptr;
        std::vector<Vertex> vertices;  // kept between frames, like the slot itself
        std::vector<UiRect> covers;    // what each of its elements covers, in target units
        std::uint32_t lastElement = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
    };
    Batch& BatchFor(int variant, GLuint texture, const CustomShader* shader, const void* params,
                    const float bounds[4]);
    void PushQuad(const Matrix4& transform, const float corners[4][2], const float uvs[4][2],
                  const float local[4][2], const Vertex& common, int variant, GLuint texture,
                  const CustomShader* shader, const void* params);
    void Flush();

    const FontAtlas* font_ = nullptr;
    GLuint programs_[kVariantCount] = {};
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t quadCapacity_ = 0;
    GLuint whiteTexture_ = 0;  // not owned
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;  // the first batchCount_ are this frame's
    std::size_t batchCount_ = 0;
    std::uint32_t element_ = 0;    // counts the images and texts drawn
    std::vector<TextLine> lines_;  // text layout scratch
    Matrix4 projection_;
    bool world_ = false;
    float time_ = 0;
    int drawCalls_ = 0;
};

}  // namespace engine::desktop
