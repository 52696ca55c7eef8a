#pragma once
// One font baked once into a signed-distance atlas: every glyph is stored as a distance field, so
// the same atlas draws text crisp at any size (the shader sharpens the edge to one screen pixel).
// Baking takes a good part of a start, so the baked atlas is kept in a cache folder under a name
// that holds the hash of the font's bytes: a changed font bakes anew, an unchanged one is read back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/desktop/Gl.h"

namespace engine::desktop {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas rectangle
    // Placement relative to the pen on the baseline, in units of the font size (y up).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float advance = 0;
    bool present = false;
};

class FontAtlas {
public:
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Reads a TrueType file and bakes printable ASCII plus a few symbols. Logs and returns false on
    // failure. Without a GL context (tests) only the metrics are built. With a cache folder, the
    // atlas baked for the same font bytes is read from there, and a fresh bake is saved there (a
    // cache that cannot be read or written only costs the bake).
    bool Load(const std::string& path, bool upload = true, const std::string& cacheDir = {});
    bool Loaded() const { return loaded_; }
    // Whether the last Load read its atlas from the cache rather than baking it.
    bool FromCache() const { return fromCache_; }
    // The cache file Load uses for these font bytes.
    static std::string CachePath(const std::string& cacheDir, const std::string& fontPath,
                                 const std::vector<unsigned char>& fontData);

    // Codepoints outside the baked set draw as '?'.
    const Glyph& Get(std::uint32_t codepoint) const;
    // Kerning between two codepoints, in units of the font size.
    float Kerning(std::uint32_t left, std::uint32_t right) const;
    // Ascent and descent (descent negative) and line gap, in units of the font size.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }
    // The width of a run of text at size 1.
    float MeasureLine(std::string_view text) const;

    GLuint Texture() const { return texture_; }
    // Atlas distance units per font-size unit (to turn a smoothing width into atlas units).
    float DistanceRange() const { return distanceRange_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }

    // Decodes the next UTF-8 codepoint and advances `i`; malformed bytes give U+FFFD.
    static std::uint32_t NextCodepoint(std::string_view text, std::size_t& i);

private:
    static constexpr std::uint32_t kFirst = 32;
    static constexpr std::uint32_t kLast = 126;
    static constexpr int kExtraCount = 6;
    int Slot(std::uint32_t codepoint) const;
    bool Bake(const std::string& path);
    bool ReadCache(const std::string& file);
    void WriteCache(const std::string& file) const;

    std::vector<unsigned char> fontData_;
    std::vector<std::uint8_t> pixels_;
    Glyph glyphs_[kLast - kFirst + 1 + kExtraCount];
    std::vector<float> kerning_;  // printable ASCII × printable ASCII
    void* info_ = nullptr;        // stbtt_fontinfo
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float distanceRange_ = 0;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    GLuint texture_ = 0;
    bool loaded_ = false;
    bool fromCache_ = false;
};

}  // namespace engine::desktop
