/*
 * Turns a font file into one texture of signed distance glyphs, plus the metrics and kerning
 * needed to lay text out. Load reads the font bytes, fills the tables from a cache file or through
 * Bake, and uploads the pixels if asked. Text is then decoded by NextCodepoint, mapped to a table
 * index by Slot, and measured in units of the font size. The cache is keyed by a hash of the font
 * bytes, and a cache that cannot be used costs only a new bake.
 */
#include "engine/platform/desktop/FontAtlas.h"

#include <stb_truetype.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
// Gives 16 levels per pixel: the outline is 128, 4 px outside it is 64, and 8 px outside reaches
// 0, just where the padding ends.
constexpr float kPixelDistScale = 128.0f / kPadding;

// Multiplication sign, bullet, ellipsis, middle dot, up and down arrows. The position in this list
// fixes the glyph's slot, which cache files also rely on, so a reorder calls for a new
// kCacheMagic.
constexpr std::uint32_t kExtras[] = {0x00D7, 0x2022, 0x2026, 0x00B7, 0x2191, 0x2193};

}  // namespace

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
    delete static_cast<stbtt_fontinfo*>(info_);
}

// Needs i below text.size(). Each path moves i on by at least one byte, so a caller's loop ends on
// broken text too; a bad sequence yields U+FFFD.
std::uint32_t FontAtlas::NextCodepoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte gives the length, 0 for a byte that cannot lead. In hex, C3 97 starts with
    // bits 110, so 2 bytes; C3 & 1F is 3, and (3 << 6) | 17 makes D7, the multiplication sign.
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char cont = byte(i + static_cast<std::size_t>(k));
        if ((cont & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again: C3
            // 41 gives U+FFFD and then A.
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
    // A slot exists even for a character the font lacks, so present is checked too; both cases
    // fall back to the question mark.
    if (slot >= 0 && glyphs_[slot].present) return glyphs_[slot];
    return glyphs_['?' - kFirst];
}

float FontAtlas::Kerning(std::uint32_t left, std::uint32_t right) const {
    if (left < kFirst || left > kLast || right < kFirst || right > kLast || kerning_.empty()) return 0;
    const std::uint32_t n = kLast - kFirst + 1;
    return kerning_[(left - kFirst) * n + (right - kFirst)];
}

// The width is in ems: two unkerned glyphs of 0.5 measure 1.0, which is 40 px at size 40.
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

bool FontAtlas::Load(const std::string& path, bool upload, const std::string& cacheDir) {
    loaded_ = false;
    fromCache_ = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("font not found: " + path);
        return false;
    }
    fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype trusts its input; only a file that starts like a font reaches it.
    auto tag = [&](const char* t) { return std::memcmp(fontData_.data(), t, 4) == 0; };
    // The size test runs first and so keeps the 4-byte compares inside the data. The first tag
    // contains zero bytes, hence memcmp.
    if (fontData_.size() < 64 || !(tag("\x00\x01\x00\x00") || tag("true") || tag("OTTO"))) {
        Log::Error("font is not a usable TrueType file: " + path);
        return false;
    }
    const std::string cacheFile = cacheDir.empty() ? std::string() : CachePath(cacheDir, path, fontData_);
    if (!cacheFile.empty() && ReadCache(cacheFile)) {
        fromCache_ = true;
        Log::Info("font atlas read from " + cacheFile);
    } else {
        // Baking takes a good part of a start; a start without a cache folder bakes every time.
        if (!Bake(path)) return false;
        if (!cacheFile.empty()) WriteCache(cacheFile);
        Log::Info("font atlas baked from " + path + (cacheFile.empty() ? "" : " and kept in " + cacheFile));
    }
    // Without upload no GL call is made, so the metrics can be had with no context.
    if (upload) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are packed, one byte a pixel; the default alignment of 4 would misread a width that
        // is not a multiple of 4. The default is put back afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth_, atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     pixels_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // There are no mipmaps, and the default minifying filter needs them. Linear filtering also
        // blends the distances between texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    loaded_ = true;
    return true;
}

bool FontAtlas::Bake(const std::string& path) {
    delete static_cast<stbtt_fontinfo*>(info_);
    info_ = nullptr;
    auto* info = new stbtt_fontinfo;
    // The font info keeps a pointer into fontData_, so those bytes must stay put while info_ is in
    // use.
    info_ = info;
    if (!stbtt_InitFont(info, fontData_.data(), stbtt_GetFontOffsetForIndex(fontData_.data(), 0))) {
        Log::Error("font is not a usable TrueType file: " + path);
        return false;
    }
    // With 1000 units to the em this is 0.056, so perEm becomes 0.001 and an ascent of 800 is
    // stored as 0.8.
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
    // One pixel is left free around the glyphs so that linear filtering does not pull in a
    // neighbour.
    int penX = 1, penY = 1, shelf = 0;
    const int total = static_cast<int>(kLast - kFirst + 1) + kExtraCount;
    for (int slot = 0; slot < total; ++slot) {
        std::uint32_t cp = slot <= static_cast<int>(kLast - kFirst)
                               ? kFirst + static_cast<std::uint32_t>(slot)
                               : kExtras[slot - static_cast<int>(kLast - kFirst + 1)];
        int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        // Index 0 is the font's missing glyph. Skipping it leaves the slot unmarked, and Get falls
        // back; the space is kept so that it has an advance of its own.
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
        // At penX 1000 a glyph 40 wide would need 1041, past 1024, so a new shelf starts below the
        // tallest glyph of this one.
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
        // v0 is the glyph's top row and v1 its bottom edge, so v0 goes with y1 below.
        g.u0 = static_cast<float>(penX) / aw;
        g.v0 = static_cast<float>(penY) / ah;
        g.u1 = static_cast<float>(penX + w) / aw;
        g.v1 = static_cast<float>(penY + h) / ah;
        // stb gives the box's top-left offset with y down; keep y up.
        g.x0 = static_cast<float>(xoff) / kBakePixels;
        g.x1 = static_cast<float>(xoff + w) / kBakePixels;
        // With yoff -48 and h 60 the top is 48 / 56 = 0.857 and the bottom -12 / 56 = -0.214, both
        // measured from the baseline with the padding included.
        g.y1 = static_cast<float>(-yoff) / kBakePixels;
        g.y0 = static_cast<float>(-yoff - h) / kBakePixels;
        penX += w + 1;
        if (h > shelf) shelf = h;
    }
    const std::uint32_t n = kLast - kFirst + 1;
    kerning_.assign(static_cast<std::size_t>(n) * n, 0.0f);
    // Without either table each pair stays 0, and n * n lookups are spared.
    if (info->kern || info->gpos) {
        for (std::uint32_t a = 0; a < n; ++a)
            for (std::uint32_t b = 0; b < n; ++b) {
                int k = stbtt_GetCodepointKernAdvance(info, static_cast<int>(kFirst + a),
                                                      static_cast<int>(kFirst + b));
                kerning_[a * n + b] = static_cast<float>(k) * perEm;
            }
    }
    return true;
}

namespace {

// Changed whenever the bake or the file layout changes, so that older files are not read.
constexpr char kCacheMagic[8] = {'Q', 'S', 'D', 'F', 'A', 'T', '0', '1'};

// The result names the cache file and is checked inside it, so a change here makes existing files
// go unread. The multiply wraps, which is defined for unsigned types.
std::uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// The fixed part of a cache file after the magic: font hash, metrics, atlas size, table sizes.
struct CacheHeader {
    // Written as raw bytes in the machine's own byte order. The field order leaves no padding: 8 +
    // 16 + 8 + 8 = 40 bytes.
    std::uint64_t fontHash;
    float ascent, descent, lineGap, distanceRange;
    std::int32_t width, height;
    std::uint32_t glyphCount, kerningCount;
};

struct CachedGlyph {
    float u0, v0, u1, v1, x0, y0, x1, y1, advance;
    std::uint32_t present;
};

}  // namespace

std::string FontAtlas::CachePath(const std::string& cacheDir, const std::string& fontPath,
                                 const std::vector<unsigned char>& fontData) {
    std::string stem = std::filesystem::path(fontPath).stem().string();
    // Room for 16 hex digits and the terminator. With the hash in the name, a changed font gets a
    // file of its own.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(fontData)));
    return (std::filesystem::path(cacheDir) / (stem + "-" + hash + ".sdfatlas")).string();
}

// Reads into locals and sets members only after the last check, so a false return leaves the atlas
// as it was for Bake.
bool FontAtlas::ReadCache(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char magic[sizeof kCacheMagic];
    CacheHeader h{};
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kCacheMagic, sizeof magic) != 0) return false;
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    constexpr std::uint32_t glyphCount = kLast - kFirst + 1 + kExtraCount;
    const std::uint32_t n = kLast - kFirst + 1;
    // Only a file made for these font bytes and this glyph set is taken; anything else bakes anew.
    if (h.fontHash != Fnv1a(fontData_) || h.glyphCount != glyphCount || h.kerningCount != n * n ||
        h.width <= 0 || h.height <= 0 || h.width > 4096 || h.height > 4096)
        return false;
    CachedGlyph cached[glyphCount];
    if (!in.read(reinterpret_cast<char*>(cached), sizeof cached)) return false;
    std::vector<float> kerning(h.kerningCount);
    if (!in.read(reinterpret_cast<char*>(kerning.data()),
                 static_cast<std::streamsize>(kerning.size() * sizeof(float))))
        return false;
    // The 4096 limits above keep this at 16 MiB or less, whatever the header says.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())))
        return false;
    if (in.peek() != std::char_traits<char>::eof())
        return false;  // longer than it says: not a whole file of ours
    for (std::uint32_t i = 0; i < glyphCount; ++i) {
        const CachedGlyph& c = cached[i];
        glyphs_[i] = {c.u0, c.v0, c.u1, c.v1, c.x0, c.y0, c.x1, c.y1, c.advance, c.present != 0};
    }
    ascent_ = h.ascent;
    descent_ = h.descent;
    lineGap_ = h.lineGap;
    distanceRange_ = h.distanceRange;
    atlasWidth_ = h.width;
    atlasHeight_ = h.height;
    kerning_ = std::move(kerning);
    pixels_ = std::move(pixels);
    return true;
}

// Failures here are not passed on: the atlas in memory is already complete, and a later start can
// bake again.
void FontAtlas::WriteCache(const std::string& file) const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    // Written aside and renamed: a start that reads the cache while another writes it sees either
    // no file or a whole one.
    const std::string temporary = file + ".tmp" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        const CacheHeader h{Fnv1a(fontData_),
                            ascent_,
                            descent_,
                            lineGap_,
                            distanceRange_,
                            atlasWidth_,
                            atlasHeight_,
                            static_cast<std::uint32_t>(std::size(glyphs_)),
                            static_cast<std::uint32_t>(kerning_.size())};
        CachedGlyph cached[kLast - kFirst + 1 + kExtraCount];
        for (std::size_t i = 0; i < std::size(glyphs_); ++i) {
            const Glyph& g = glyphs_[i];
            cached[i] = {g.u0, g.v0, g.u1, g.v1, g.x0, g.y0, g.x1, g.y1, g.advance, g.present ? 1u : 0u};
        }
        out.write(kCacheMagic, sizeof kCacheMagic);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(cached), sizeof cached);
        out.write(reinterpret_cast<const char*>(kerning_.data()),
                  static_cast<std::streamsize>(kerning_.size() * sizeof(float)));
        out.write(reinterpret_cast<const char*>(pixels_.data()),
                  static_cast<std::streamsize>(pixels_.size()));
        // Pushes buffered data out, so that a full disk shows in the check that follows and a
        // cut-off file is not renamed into place.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        Log::Warning("the font atlas could not be kept in " + file + ": " + error.message());
        std::filesystem::remove(temporary, error);
    }
}

}  // namespace engine::desktop
