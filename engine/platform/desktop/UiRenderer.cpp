/*
 * Turns images and texts into quads, gathers them into batches and draws the batches with GL.
 * Begin or BeginWorld sets the projection and empties the batch list; the draw methods then work
 * out their quads and hand them to PushQuad, which transforms them and asks BatchFor where they
 * belong. No drawing reaches GL until End, when Flush joins the batches into one vertex buffer and
 * issues one draw for each. Init must have succeeded before that.
 */
#include "engine/platform/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace engine::desktop {

namespace {

// The flat outputs are taken from a single vertex of each triangle. That works because PushQuad
// copies the same shape, fill and scale values into all four corners of a quad.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aLocal;  // own units from the centre; z: pixels per own unit
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;  // half width, half height, corner radius, mode
layout(location = 5) in vec4 aFill;   // amount (or text edge), origin, clockwise, method
uniform mat4 uProjection;
out vec2 vUv;
out vec2 vLocal;
flat out float vPixelsPerUnit;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
    vUv = aUv;
    vLocal = aLocal.xy;
    vPixelsPerUnit = aLocal.z;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// One source, four programs: llvmpipe (and many phone GPUs) pay for both sides of a branch, so
// text, plain colour, sprites and radial fills each get a program with only their own work.
const char* kUiFragmentBody = R"(
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
flat in float vPixelsPerUnit;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
uniform sampler2D uTexture;
uniform sampler2D uGlyphs;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
#if MODE_TEXT
    // A distance field sharpened to about one screen pixel.
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d), 1e-4) * 0.7;
    float alpha = clamp((d - vFill.x) / (2.0 * w) + 0.5, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
#else
#if TEXTURED
    vec4 color = texture(uTexture, vUv) * vColor;
#else
    vec4 color = vColor;
#endif
    // Rounded rectangle (radius 0: a plain one with a soft edge pixel).
    vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    color.a *= clamp(0.5 - dist * vPixelsPerUnit, 0.0, 1.0);
#if RADIAL
    // The visible share of the turn, measured from the origin side.
    vec2 o = vFill.y < 0.5 ? vec2(0.0, -1.0) : vFill.y < 1.5 ? vec2(1.0, 0.0) : vFill.y < 2.5 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    vec2 p = vLocal / max(vShape.xy, vec2(1e-4));
    float a = atan(o.x * p.y - o.y * p.x, dot(o, p));  // counter-clockwise from o
    if (vFill.z > 0.5) a = -a;
    if (a < 0.0) a += 2.0 * PI;
    if (a > vFill.x * 2.0 * PI) discard;
#endif
    fragColor = color;
#endif
}
)";

// GLSL wants #version before everything else, so the defines go between it and the shared body.
// Each switch is defined as 0 or 1 rather than left out, because GLSL ES rejects an undefined name
// in #if.
std::string UiVariant(bool text, bool textured, bool radial) {
    std::string source = "#version 300 es\n";
    source += text ? "#define MODE_TEXT 1\n" : "#define MODE_TEXT 0\n";
    source += textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n";
    source += radial ? "#define RADIAL 1\n" : "#define RADIAL 0\n";
    return source + kUiFragmentBody;
}

// Clamps before scaling, so values outside 0..1 cannot wrap around in a byte. Rounds to nearest:
// 0.6 becomes 153, and 0.5 (127.5) becomes 128.
void SetColor(std::uint8_t out[4], const Rgba& c) {
    auto to8 = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    out[0] = to8(c.r);
    out[1] = to8(c.g);
    out[2] = to8(c.b);
    out[3] = to8(c.a);
}

}  // namespace

// Needs the GL context to be current still. Names that are 0 were never created, as after an Init
// that stopped early.
UiRenderer::~UiRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
}

GLuint UiRenderer::BuildCustomProgram(const char* name, const char* fragmentSource) {
    return BuildProgram(name, kUiVertex, fragmentSource);
}

// Builds the programs first and returns false at the first that fails, leaving the remaining names
// at 0 for the destructor to skip. The index buffer only gets its name here; Flush fills it and
// attaches it to the vertex array when it first needs room.
bool UiRenderer::Init(const FontAtlas* font, GLuint whiteTexture) {
    whiteTexture_ = whiteTexture;
    font_ = font;
    const char* names[kVariantCount] = {"ui-text", "ui-solid", "ui-sprite", "ui-radial"};
    for (int v = 0; v < kVariantCount; ++v) {
        std::string source = UiVariant(v == kText, v == kSprite || v == kRadial, v == kRadial);
        programs_[v] = BuildProgram(names[v], kUiVertex, source.c_str());
        if (!programs_[v]) return false;
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment, so vbo_ must be bound before
    // them. The locations and component counts must agree with the inputs of kUiVertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, localX)));
    glEnableVertexAttribArray(3);
    // Normalised bytes: 255 arrives in the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, halfWidth)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, fillAmount)));
    glBindVertexArray(0);
    vertices_.reserve(4 * 4096);
    batches_.reserve(64);
    lines_.reserve(64);
    return CheckGl("UiRenderer::Init");
}

void UiRenderer::Begin(int screenWidth, int screenHeight, float time) {
    // A minimised window can report a size of 0; at least 1 keeps the projection from dividing by
    // zero.
    const float w = static_cast<float>(std::max(screenWidth, 1)),
                h = static_cast<float>(std::max(screenHeight, 1));
    projection_ = Matrix4::Ortho(0, w, 0, h, -1, 1);
    world_ = false;
    time_ = time;
    vertices_.clear();
    // Only the count goes back to 0. The batch slots and their vectors stay allocated for the next
    // frame.
    batchCount_ = 0;
}

void UiRenderer::BeginWorld(const Matrix4& viewProjection, float time) {
    projection_ = viewProjection;
    world_ = true;
    time_ = time;
    vertices_.clear();
    batchCount_ = 0;
}

// Finds the batch a quad may join without changing what ends up on top, or opens a new one. The
// bounds are in target units, after the transform. The returned reference is good only until the
// next call, which may make batches_ reallocate.
UiRenderer::Batch& UiRenderer::BatchFor(int variant, GLuint texture, const CustomShader* shader,
                                        const void* params, const float bounds[4]) {
    auto same = [&](const Batch& b) {
        return b.variant == variant && b.texture == texture && b.shader == shader && b.shaderParams == params;
    };
    // A pixel of margin: the soft edges of two quads that only touch still blend into each other.
    auto overlaps = [&](const UiRect& r) {
        // With the margin, a quad ending at x = 10 still overlaps a cover starting at 10.5, but
        // not one starting at 11.
        return bounds[0] < r.x1 + 1 && r.x0 < bounds[2] + 1 && bounds[1] < r.y1 + 1 && r.y0 < bounds[3] + 1;
    };
    if (world_) {
        // Texts in the world are depth-tested in 3D: they keep to their order.
        if (batchCount_ > 0 && same(batches_[batchCount_ - 1])) return batches_[batchCount_ - 1];
    } else {
        // Back through the batches until one of the same kind (join it) or one with an element
        // that overlaps the quad (it must stay under the quad: start a new batch after it). The
        // walk is bounded: many small elements cost a few more draws, never a long search.
        constexpr int kLookBack = 64;
        // Counts covers over the whole walk, not per batch: the 65th one examined stops the search
        // as if it overlapped, which is the cautious answer.
        int looked = 0;
        for (std::size_t i = batchCount_; i > 0; --i) {
            Batch& b = batches_[i - 1];
            // Joining needs no overlap test against this batch's own covers, because the quad is
            // appended after them and is drawn later within the same call.
            if (same(b)) return b;
            bool blocked = false;
            for (const UiRect& r : b.covers)
                if (++looked > kLookBack || overlaps(r)) {
                    blocked = true;
                    break;
                }
            if (blocked) break;
        }
    }
    // Slots left from earlier frames are reused before the vector grows. A reused slot still holds
    // old data, so its key is overwritten and its lists are emptied.
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[batchCount_++];
    b.variant = variant;
    b.texture = texture;
    b.shader = shader;
    b.shaderParams = params;
    b.vertices.clear();
    b.covers.clear();
    return b;
}

// Transforms the four corners, picks a batch by the area they cover and appends four vertices.
// `common` supplies whatever is equal at all corners; position, uv and local coordinates are
// filled in for each. Vertices must come in whole groups of four, since Flush and PendingBatches
// count quads that way.
void UiRenderer::PushQuad(const Matrix4& transform, const float corners[4][2], const float uvs[4][2],
                          const float local[4][2], const Vertex& common, int variant, GLuint texture,
                          const CustomShader* shader, const void* params) {
    Vector3 points[4];
    float bounds[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
    for (int k = 0; k < 4; ++k) {
        points[k] = transform.MultiplyPoint3x4({corners[k][0], corners[k][1], 0});
        // The first corner seeds all four limits, so the zeros above never count as a point.
        // Taking the extremes of all corners also gives a correct box for a rotated quad.
        if (k == 0 || points[k].x < bounds[0]) bounds[0] = points[k].x;
        if (k == 0 || points[k].y < bounds[1]) bounds[1] = points[k].y;
        if (k == 0 || points[k].x > bounds[2]) bounds[2] = points[k].x;
        if (k == 0 || points[k].y > bounds[3]) bounds[3] = points[k].y;
    }
    Batch& batch = BatchFor(variant, texture, shader, params, bounds);
    // One cover per element: the glyphs of a text grow its one rectangle.
    if (!batch.covers.empty() && batch.lastElement == element_) {
        UiRect& r = batch.covers.back();
        r = {std::min(r.x0, bounds[0]), std::min(r.y0, bounds[1]), std::max(r.x1, bounds[2]),
             std::max(r.y1, bounds[3])};
    } else {
        batch.covers.push_back({bounds[0], bounds[1], bounds[2], bounds[3]});
        batch.lastElement = element_;
    }
    for (int k = 0; k < 4; ++k) {
        Vertex v = common;
        v.x = points[k].x;
        v.y = points[k].y;
        v.z = points[k].z;
        v.u = uvs[k][0];
        v.v = uvs[k][1];
        v.localX = local[k][0];
        v.localY = local[k][1];
        batch.vertices.push_back(v);
    }
}

// Cuts the rectangle for linear fills, then sends one quad whose vertices carry the full
// rectangle's half size, so the fragment shader can shape the corners. Rectangles without area and
// colours without opacity draw nothing.
void UiRenderer::DrawImage(const ImageDraw& image) {
    ++element_;
    UiRect r = image.rect;
    float u0 = image.u0, u1 = image.u1, v0 = image.v0, v1 = image.v1;
    if (r.x1 <= r.x0 || r.y1 <= r.y0 || image.color.a <= 0) return;
    // Centre and half size are taken before any cut, as the shader measures its rounded edge from
    // the uncut rectangle.
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    const float hw = (r.x1 - r.x0) * 0.5f, hh = (r.y1 - r.y0) * 0.5f;
    float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (image.fill != FillMethod::None && amount <= 0) return;
    // Linear fills cut the quad itself; the local coordinates keep the full rectangle so that
    // rounded corners are cut, not squeezed.
    if (image.fill == FillMethod::Horizontal) {
        // Position and texture coordinate shrink by the same share, so the picture is cut and not
        // squeezed. For x from 0 to 200, u from 0 to 1 and an amount of 0.25, origin 0 leaves x
        // 0..50 with u 0..0.25, and origin 1 leaves x 150..200 with u 0.75..1.
        if (image.fillOrigin == 0) {
            r.x1 = r.x0 + (r.x1 - r.x0) * amount;
            u1 = u0 + (u1 - u0) * amount;
        } else {
            r.x0 = r.x1 - (r.x1 - r.x0) * amount;
            u0 = u1 - (u1 - u0) * amount;
        }
    } else if (image.fill == FillMethod::Vertical) {
        if (image.fillOrigin == 0) {
            r.y1 = r.y0 + (r.y1 - r.y0) * amount;
            v1 = v0 + (v1 - v0) * amount;
        } else {
            r.y0 = r.y1 - (r.y1 - r.y0) * amount;
            v0 = v1 - (v1 - v0) * amount;
        }
    }
    // Measured from the uncut centre. In the example of x 0..200 cut to 0..50, local x runs from
    // -100 to -50 while the half width stays 100, so the left corners are round and the cut edge
    // is straight.
    const float local[4][2] = {
        {r.x0 - cx, r.y0 - cy}, {r.x1 - cx, r.y0 - cy}, {r.x1 - cx, r.y1 - cy}, {r.x0 - cx, r.y1 - cy}};
    const float corners[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    // Texture rows run top to bottom: the top edge samples v0.
    const float uvs[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    Vertex common{};
    SetColor(common.color, image.color);
    // A scale of 0 or less would spoil the soft edge in the shader, so 1 stands in for it.
    common.pixelsPerUnit = image.pixelsPerUnit > 0 ? image.pixelsPerUnit : 1;
    common.halfWidth = hw;
    common.halfHeight = hh;
    // A radius above the smaller half side would turn the shader's inner box negative. A 100 by 40
    // rectangle asking for 50 gets 20, which makes its ends half circles.
    common.radius = std::min(image.cornerRadius, std::min(hw, hh));
    common.mode = 0;
    common.fillAmount = amount;
    common.fillOrigin = static_cast<float>(image.fillOrigin);
    common.fillClockwise = image.fillClockwise ? 1.0f : 0.0f;
    common.fillMethod = static_cast<float>(image.fill);
    // Solid images share one batch whatever texture was bound before them.
    const int variant = image.fill == FillMethod::Radial360 ? kRadial : image.texture ? kSprite : kSolid;
    const GLuint texture = image.texture ? image.texture : (image.shader ? whiteTexture_ : 0);
    PushQuad(image.transform, corners, uvs, local, common, variant, texture, image.shader,
             image.shaderParams);
}

// Lays the text out in the element's own units and sends one quad per visible glyph. The size is
// settled first, then the line breaks, the first baseline, and last the glyphs. All glyphs share
// one element number, so within a batch they count as a single cover.
void UiRenderer::DrawText(const TextDraw& text) {
    if (!font_ || !font_->Loaded() || text.text.empty() || text.color.a <= 0 || text.size <= 0) return;
    ++element_;
    const FontAtlas& f = *font_;
    const float boxWidth = text.rect.x1 - text.rect.x0;
    float size = text.size;
    if (text.shrinkToFit && boxWidth > 0) {
        float widest = 0;
        std::size_t start = 0;
        // Runs one step past the last character so that a final line without a newline is measured
        // too.
        for (std::size_t i = 0; i <= text.text.size(); ++i)
            if (i == text.text.size() || text.text[i] == '\n') {
                widest = std::max(widest, f.MeasureLine(text.text.substr(start, i - start)));
                start = i + 1;
            }
        // MeasureLine gives widths for size 1. A widest line of 8 at size 32 needs 256 units; in a
        // box of 128 the size drops to 16. Text of zero width never gets here, so the division is
        // sound.
        if (widest * size > boxWidth) size = boxWidth / widest;
    }

    // Wrapping is off for shrunk text: its widest line now matches the box to within rounding, and
    // a tiny excess could otherwise break it.
    BreakLines(f, text.text, size, boxWidth, text.wrap && !text.shrinkToFit, lines_);

    const float lineHeight = f.LineHeight() * size;
    const float blockHeight = lineHeight * static_cast<float>(lines_.size());
    // Relies on TextAlign listing its values row by row, three to a row. LowerCenter is 7, which
    // gives column 1 and row 2.
    const int align = static_cast<int>(text.align);
    const int column = align % 3, row = align / 3;
    // Baseline of the first line. A single centred line centres its cap height, so digits and
    // capitals sit in the middle of a button; other layouts place the lines' ascent-to-descent box.
    float baseline;
    const float capHeight = f.Get('H').y1 * size;
    // For a box from y = 0 to 40 and capitals 14 high, the baseline is 13 and the capitals fill 13
    // to 27.
    if (row == 1 && lines_.size() == 1) {
        baseline = (text.rect.y0 + text.rect.y1) * 0.5f - capHeight * 0.5f;
    } else {
        float top;
        if (row == 0)
            top = text.rect.y1;
        else if (row == 1)
            top = (text.rect.y0 + text.rect.y1) * 0.5f + blockHeight * 0.5f;
        else
            top = text.rect.y0 + blockHeight;
        // Spare line height is split evenly above and below the glyph box. With a line height of
        // 120, an ascent of 90 and a descent of -20, the spare 10 puts 5 on top, so the baseline
        // lies 95 below the top.
        baseline = top - f.Ascent() * size - (lineHeight - (f.Ascent() - f.Descent()) * size) * 0.5f;
    }

    // The field's value changes by 0.5 over DistanceRange() font units.
    const float fieldPerUnit = 0.5f / (f.DistanceRange() * size);
    // The outline goes first so that the letters cover its inner part. Both passes have the same
    // batch key, and order inside a batch is kept.
    const int passes = text.outlineWidth > 0 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool outline = passes == 2 && pass == 0;
        Vertex common{};
        SetColor(common.color, outline ? text.outlineColor : text.color);
        common.mode = 1;
        // The shader draws where the field exceeds this threshold, so a lower value makes fatter
        // glyphs. If the field falls by 0.1 per unit, an outline of 2 units gives 0.3. The floor
        // of 0.02 stops the threshold from reaching 0, where the whole quad would fill; here that
        // caps the outline at 4.8 units.
        common.fillAmount = outline ? std::max(0.5f - text.outlineWidth * fieldPerUnit, 0.02f) : 0.5f;
        float lineBaseline = baseline;
        for (std::size_t line = 0; line < lines_.size(); ++line) {
            const std::size_t begin = lines_[line].begin, end = lines_[line].end;
            float penX = text.rect.x0;
            if (column == 1)
                penX = (text.rect.x0 + text.rect.x1 - lines_[line].width) * 0.5f;
            else if (column == 2)
                penX = text.rect.x1 - lines_[line].width;
            // 0 means there is no glyph before this one on the line, so no kerning is added at its
            // start.
            std::uint32_t previous = 0;
            for (std::size_t i = begin; i < end;) {
                // NextCodepoint moves i past the bytes it reads; the loop has no other step.
                std::uint32_t cp = FontAtlas::NextCodepoint(text.text, i);
                if (cp == '\n') break;
                if (previous) penX += f.Kerning(previous, cp) * size;
                const Glyph& g = f.Get(cp);
                // A glyph with no width in the atlas draws nothing but still moves the pen.
                if (g.u1 > g.u0) {
                    const float x0 = penX + g.x0 * size, x1 = penX + g.x1 * size;
                    const float y0 = lineBaseline + g.y0 * size, y1 = lineBaseline + g.y1 * size;
                    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                    const float uvs[4][2] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}};
                    // The text program never reads local coordinates; it takes its edge width from
                    // the screen derivative of the field.
                    const float local[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
                    PushQuad(text.transform, corners, uvs, local, common, kText, 0, nullptr, nullptr);
                }
                penX += g.advance * size;
                previous = cp;
            }
            // y points up, so the next line lies at a smaller y.
            lineBaseline -= lineHeight;
        }
    }
}

// Reads one vertex in four, as the corners of a quad share their colour. Slots past batchCount_
// are left out because they hold earlier frames' data.
std::vector<std::vector<int>> UiRenderer::PendingBatches() const {
    std::vector<std::vector<int>> out;
    for (std::size_t i = 0; i < batchCount_; ++i) {
        out.emplace_back();
        for (std::size_t v = 0; v < batches_[i].vertices.size(); v += 4)
            out.back().push_back(batches_[i].vertices[v].color[0]);
    }
    return out;
}

void UiRenderer::End() {
    Flush();
}

// Joins the batches, uploads them, sets the shared GL state and then draws in batch order. The
// batches themselves are not cleared; the next Begin does that.
void UiRenderer::Flush() {
    drawCalls_ = 0;
    // The batches' quads one after the other in one buffer, each batch a range of it.
    vertices_.clear();
    for (std::size_t i = 0; i < batchCount_; ++i) {
        Batch& b = batches_[i];
        // Four vertices make six indices. After a first batch of 3 quads (12 vertices), the second
        // starts at index 18.
        b.firstIndex = vertices_.size() / 4 * 6;
        b.indexCount = b.vertices.size() / 4 * 6;
        vertices_.insert(vertices_.end(), b.vertices.begin(), b.vertices.end());
    }
    if (vertices_.empty()) return;
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Capacity starts at 1024 quads and doubles, so 2500 quads get room for 4096. Both buffers
    // grow together, since every quad the vertex buffer can hold needs its indices.
    if (quads > quadCapacity_) {
        std::size_t capacity = quadCapacity_ ? quadCapacity_ : 1024;
        while (capacity < quads) capacity *= 2;
        quadCapacity_ = capacity;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * 4 * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        std::vector<GLuint> indices(capacity * 6);
        for (std::size_t q = 0; q < capacity; ++q) {
            const GLuint b = static_cast<GLuint>(q * 4);
            // Two triangles along the diagonal from corner 0 to corner 2. The pattern depends only
            // on the quad's position in the buffer, so it is written once per growth and not per
            // frame.
            const GLuint quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            for (int k = 0; k < 6; ++k) indices[q * 6 + static_cast<std::size_t>(k)] = quad[k];
        }
        // The vertex array is bound, so it remembers this binding. The first flush with quads
        // always comes through here, as the capacity starts at 0.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());

    if (world_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_FALSE);
    // A mirroring transform, or a world text seen from behind, reverses the winding; with culling
    // on it would vanish.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour is mixed by source alpha, while the target's alpha gathers coverage: 0.5 over 0.5
    // gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, font_ && font_->Texture() ? font_->Texture() : whiteTexture_);
    GLuint current = 0;
    for (std::size_t i = 0; i < batchCount_; ++i) {
        const Batch& b = batches_[i];
        GLuint program = b.shader && b.shader->program ? b.shader->program : programs_[b.variant];
        // Uniform values belong to a program, so they are sent when the program changes. A program
        // without one of these names gives location -1, which GL ignores.
        if (program != current) {
            glUseProgram(program);
            glUniformMatrix4fv(glGetUniformLocation(program, "uProjection"), 1, GL_FALSE, projection_.m);
            glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
            glUniform1i(glGetUniformLocation(program, "uGlyphs"), 1);
            glUniform1f(glGetUniformLocation(program, "uTime"), time_);
            current = program;
        }
        // Runs for every batch, even when the program stays the same, because the parameters may
        // differ. The program must already be in use for its uniforms to be set.
        if (b.shader && b.shader->apply) b.shader->apply(program, b.shaderParams);
        // Unit 1 is still active after the atlas was bound, so unit 0 has to be selected before
        // the sprite texture.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstIndex * sizeof(GLuint)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // Depth writing goes back on because a later depth clear obeys this mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::desktop
