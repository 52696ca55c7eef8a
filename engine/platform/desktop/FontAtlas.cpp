#include "engine/platform/desktop/FontAtlas.h"

#include <stb_truetype.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

// Baking size and distance spread. 56 px glyphs with an 8 px spread stay sharp from small labels
// up to full-screen digits.
constexpr float kBakePixels = 56.0f;
constexpr int kPadding = 8;
constexpr unsigned char kOnEdge = 128;
constexpr float kPixelDistScale = 128.0f / kPadding;

constexpr std::uint32_t kExtras[] = {0x00D7, 0x2022, 0x2026, 0x00B7, 0x2191, 0x2193};

}  // namespace

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
    delete static_cast<stbtt_fontinfo*>(info_);
}

std::uint32_t FontAtlas::NextCodepoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char cont = byte(i + static_cast<std::size_t>(k));
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

int FontAtlas::Slot(std::uint32_t codepoint) const {
    if (codepoint >= kFirst && codepoint <= kLast) return static_cast<int>(codepoint - kFirst);
    for (int k = 0; k < kExtraCount; ++k)
        if (kExtras[k] == codepoint) return static_cast<int>(kLast - kFirst + 1) + k;
    return -1;
}

const Glyph& FontAtlas::Get(std::uint32_t codepoint) const {
    int slot = Slot(codepoint);
    if (slot >= 0 && glyphs_[slot].present) return glyphs_[slot];
    return glyphs_['?' - kFirst];
}

float FontAtlas::Kerning(std::uint32_t left, std::uint32_t right) const {
    if (left < kFirst || left > kLast || right < kFirst || right > kLast || kerning_.empty()) return 0;
    const std::uint32_t n = kLast - kFirst + 1;
    return kerning_[(left - kFirst) * n + (right - kFirst)];
}

float FontAtlas::MeasureLine(std::string_view text) const {
    float width = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = NextCodepoint(text, i);
        if (previous) width += Kerning(previous, cp);
        width += Get(cp).advance;
        previous = cp;
    }
    return width;
}

bool FontAtlas::Load(const std::string& path, bool upload) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("font not found: " + path);
        return false;
    }
    fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype trusts its input; only a file that starts like a font reaches it.
    auto tag = [&](const char* t) { return std::memcmp(fontData_.data(), t, 4) == 0; };
    if (fontData_.size() < 64 || !(tag("\x00\x01\x00\x00") || tag("true") || tag("OTTO"))) {
        Log::Error("font is not a usable TrueType file: " + path);
        return false;
    }
    auto* info = new stbtt_fontinfo;
    info_ = info;
    if (!stbtt_InitFont(info, fontData_.data(), stbtt_GetFontOffsetForIndex(fontData_.data(), 0))) {
        Log::Error("font is not a usable TrueType file: " + path);
        return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(info, kBakePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    // Metrics are kept per unit of font size, where the font size is the em height.
    const float perEm = scale / kBakePixels;
    ascent_ = static_cast<float>(ascent) * perEm;
    descent_ = static_cast<float>(descent) * perEm;
    lineGap_ = static_cast<float>(lineGap) * perEm;
    distanceRange_ = static_cast<float>(kPadding) / kBakePixels;

    // Shelf packing into a fixed-width atlas.
    atlasWidth_ = 1024;
    atlasHeight_ = 512;
    pixels_.assign(static_cast<std::size_t>(atlasWidth_) * static_cast<std::size_t>(atlasHeight_), 0);
    int penX = 1, penY = 1, shelf = 0;
    const int total = static_cast<int>(kLast - kFirst + 1) + kExtraCount;
    for (int slot = 0; slot < total; ++slot) {
        std::uint32_t cp = slot <= static_cast<int>(kLast - kFirst)
                               ? kFirst + static_cast<std::uint32_t>(slot)
                               : kExtras[slot - static_cast<int>(kLast - kFirst + 1)];
        int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        if (index == 0 && cp != ' ') continue;
        Glyph& g = glyphs_[slot];
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
        g.advance = static_cast<float>(advance) * perEm;
        g.present = true;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(info, scale, index, kPadding, kOnEdge, kPixelDistScale, &w, &h, &xoff, &yoff);
        if (!sdf) continue;  // blank glyph (space)
        if (penX + w + 1 > atlasWidth_) {
            penX = 1;
            penY += shelf + 1;
            shelf = 0;
        }
        if (penY + h + 1 > atlasHeight_) {
            stbtt_FreeSDF(sdf, nullptr);
            Log::Error("font atlas is full: " + path);
            break;
        }
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                pixels_[static_cast<std::size_t>(penY + row) * static_cast<std::size_t>(atlasWidth_) +
                        static_cast<std::size_t>(penX + col)] = sdf[row * w + col];
        stbtt_FreeSDF(sdf, nullptr);
        const float aw = static_cast<float>(atlasWidth_), ah = static_cast<float>(atlasHeight_);
        g.u0 = static_cast<float>(penX) / aw;
        g.v0 = static_cast<float>(penY) / ah;
        g.u1 = static_cast<float>(penX + w) / aw;
        g.v1 = static_cast<float>(penY + h) / ah;
        // stb gives the box's top-left offset with y down; keep y up.
        g.x0 = static_cast<float>(xoff) / kBakePixels;
        g.x1 = static_cast<float>(xoff + w) / kBakePixels;
        g.y1 = static_cast<float>(-yoff) / kBakePixels;
        g.y0 = static_cast<float>(-yoff - h) / kBakePixels;
        penX += w + 1;
        if (h > shelf) shelf = h;
    }
    const std::uint32_t n = kLast - kFirst + 1;
    kerning_.assign(static_cast<std::size_t>(n) * n, 0.0f);
    if (info->kern || info->gpos) {
        for (std::uint32_t a = 0; a < n; ++a)
            for (std::uint32_t b = 0; b < n; ++b) {
                int k = stbtt_GetCodepointKernAdvance(info, static_cast<int>(kFirst + a),
                                                      static_cast<int>(kFirst + b));
                kerning_[a * n + b] = static_cast<float>(k) * perEm;
            }
    }
    if (upload) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth_, atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     pixels_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    loaded_ = true;
    return true;
}

}  // namespace engine::desktop
