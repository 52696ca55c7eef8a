/*
 * Checks how text becomes lines and glyphs: breaking and measuring lines, decoding UTF-8, loading
 * a font into an atlas, and keeping that atlas on disk. The layout tests share one atlas loaded
 * from the real font and derive their box widths from its own measurements. The cache tests load
 * the font repeatedly with a folder of their own, and tell a baked atlas from one read back by
 * FromCache. There the order of loads matters, since one load leaves the file that the next one
 * finds.
 */
#include "engine/platform/desktop/TextLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/desktop/FontAtlas.h"

namespace engine::desktop {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the font is loaded a single time; the tests
    // only read it.
    static void SetUpTestSuite() {
        font_ = new FontAtlas();
        ASSERT_TRUE(font_->Load(std::string(QUORBITAL_SOURCE_DIR) + "/assets/fonts/Lato-Black.ttf", false));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // A TextLine holds offsets into the text, so each line is cut out with them and copied, which
    // lets the cases compare plain strings.
    static std::vector<std::string> Lines(std::string_view text, float size, float width, bool wrap = true) {
        std::vector<TextLine> lines;
        BreakLines(*font_, text, size, width, wrap, lines);
        std::vector<std::string> out;
        for (const TextLine& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
        return out;
    }
    static FontAtlas* font_;
};
FontAtlas* TextLayoutTest::font_ = nullptr;

TEST_F(TextLayoutTest, BreaksAtNewlinesAndWrapsAtSpaces) {
    const float size = 40;
    // MeasureLine gives the width at size 1, so it is scaled here. Box widths are multiples of
    // this word, which keeps the cases independent of the font's actual measurements.
    const float word = font_->MeasureLine("merge") * size;
    struct Case {
        const char* what;
        std::string text;
        float width;
        bool wrap;
        std::vector<std::string> expected;
    };
    // At 2.2 words wide, two words and the space between them fit and the third wraps; at 1.2 only
    // one fits. The space at a wrap belongs to neither line.
    const Case cases[] = {
        {"fits on one line", "merge merge", 100 * word, true, {"merge merge"}},
        {"wraps at the space", "merge merge merge", word * 2.2f, true, {"merge merge", "merge"}},
        {"each word alone when only one fits",
         "merge merge merge",
         word * 1.2f,
         true,
         {"merge", "merge", "merge"}},
        {"a word wider than the box stays whole", "mergemergemerge", word, true, {"mergemergemerge"}},
        {"explicit newlines", "a\nb\n\nc", 0, true, {"a", "b", "", "c"}},
        {"no wrap: only newlines break", "merge merge merge", word, false, {"merge merge merge"}},
        {"zero width means no limit", "merge merge merge", 0, true, {"merge merge merge"}},
        {"empty text is one empty line", "", 100, true, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, size, c.width, c.wrap), c.expected) << c.what;
}

TEST_F(TextLayoutTest, LineWidthsAreMeasuredWithoutTheBreakingSpace) {
    const float size = 50;
    std::vector<TextLine> lines;
    std::string text = "coins $100 buy";
    float first = font_->MeasureLine("coins $100") * size;
    // One unit of slack keeps rounding from pushing "$100" down, yet is far too little for another
    // word.
    BreakLines(*font_, text, size, first + 1, true, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].width, first, 1e-3);
    EXPECT_NEAR(lines[1].width, font_->MeasureLine("buy") * size, 1e-3);
}

TEST_F(TextLayoutTest, GlyphMetricsScaleWithTheSize) {
    // Digits of a counter share one advance, so a changing amount does not jitter.
    float zero = font_->Get('0').advance;
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_FLOAT_EQ(font_->Get(static_cast<std::uint32_t>(d)).advance, zero) << d;
    EXPECT_GT(font_->Ascent(), 0);
    EXPECT_LT(font_->Descent(), 0);
    // Joining the two strings adds one pair, 'K' before '$', that neither has alone. Its kerning
    // is taken out before comparing with twice the single width.
    EXPECT_NEAR(font_->MeasureLine("$2.0K") * 2, font_->MeasureLine("$2.0K$2.0K") - font_->Kerning('K', '$'),
                1e-4);
}

TEST(Utf8Decoding, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::uint32_t> expected;
    };
    // C3 97 decodes as (0x03 << 6) | 0x17 = 0xD7. A malformed byte gives one U+FFFD and uses up
    // only itself, so the cut-off E2 86 gives two and the 'a' after a lone C3 survives. Some
    // literals are split because a hex escape would otherwise take the following 'a' as another
    // digit.
    const Case cases[] = {
        {"ASCII", "$5", {'$', '5'}},
        {"two-byte multiplication sign", "2\xC3\x97", {'2', 0xD7}},
        {"three-byte arrow", "\xE2\x86\x91", {0x2191}},
        {"a lone continuation byte",
         "\x80"
         "a",
         {0xFFFD, 'a'}},
        {"a sequence cut short at the end", "a\xE2\x86", {'a', 0xFFFD, 0xFFFD}},
        {"a lead byte followed by ASCII",
         "\xC3"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> got;
        // NextCodepoint moves `i` itself; it has to advance on malformed input too, or this loop
        // would not end.
        for (std::size_t i = 0; i < c.text.size();) got.push_back(FontAtlas::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(FontAtlasLoading, AMissingOrDamagedFontFailsWithoutCrashing) {
    FontAtlas missing;
    EXPECT_FALSE(missing.Load("/nonexistent/font.ttf", false));
    EXPECT_FALSE(missing.Loaded());
    FontAtlas damaged;
    // This file is there but is not a font, so the failure comes from its contents rather than
    // from opening it.
    EXPECT_FALSE(damaged.Load(std::string(QUORBITAL_SOURCE_DIR) + "/assets/fonts/README.md", false));
    EXPECT_FALSE(damaged.Loaded());
}

// The atlas kept on disk between starts: read back whole, never taken for another font's, and a
// damaged file costs only a new bake.
class FontAtlasCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture apart. The folder is cleared
        // but not created, so the first Load with it must create it.
        dir_ = std::filesystem::temp_directory_path() /
               ("font-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static std::string Font() { return std::string(QUORBITAL_SOURCE_DIR) + "/assets/fonts/Lato-Black.ttf"; }
    // Compares exactly, floats included: an atlas read back or baked again must match to the last
    // bit. The glyph 0x2026 lies outside ASCII, so more than the basic letters is covered.
    static void ExpectSameAtlas(const FontAtlas& a, const FontAtlas& b) {
        EXPECT_EQ(a.Pixels(), b.Pixels());
        EXPECT_EQ(a.AtlasWidth(), b.AtlasWidth());
        EXPECT_EQ(a.Ascent(), b.Ascent());
        EXPECT_EQ(a.LineHeight(), b.LineHeight());
        EXPECT_EQ(a.MeasureLine("AV To 12.5K"), b.MeasureLine("AV To 12.5K"));
        EXPECT_EQ(a.Kerning('A', 'V'), b.Kerning('A', 'V'));
        EXPECT_EQ(a.Get('g').y0, b.Get('g').y0);
        EXPECT_EQ(a.Get(0x2026).u1, b.Get(0x2026).u1);
        EXPECT_EQ(a.Get(0x2026).present, b.Get(0x2026).present);
    }
    std::filesystem::path dir_;
};

TEST_F(FontAtlasCache, ASecondLoadReadsTheSameAtlasBack) {
    // Loaded without a cache folder, so this reference cannot itself have come from a file.
    FontAtlas baked;
    ASSERT_TRUE(baked.Load(Font(), false));
    FontAtlas first;
    ASSERT_TRUE(first.Load(Font(), false, dir_.string()));
    EXPECT_FALSE(first.FromCache());
    FontAtlas second;
    ASSERT_TRUE(second.Load(Font(), false, dir_.string()));
    EXPECT_TRUE(second.FromCache());
    ExpectSameAtlas(baked, second);
    EXPECT_NE(baked.Kerning('A', 'V'), 0.0f);  // the font kerns this pair: the table came back
}

TEST_F(FontAtlasCache, ADamagedFileIsBakedAnewAndReplaced) {
    FontAtlas baked;
    ASSERT_TRUE(baked.Load(Font(), false, dir_.string()));
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(Font(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The cache file's name depends on the font's contents, so the bytes are read first to find
    // the file that Load wrote.
    const std::string file = FontAtlas::CachePath(dir_.string(), Font(), bytes);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto size = std::filesystem::file_size(file);
    struct Case {
        const char* what;
        std::uintmax_t keep;  // bytes kept of the whole file
        bool extra;           // a byte appended
    };
    const Case cases[] = {{"cut inside the pixels", size - 100, false},
                          {"empty", 0, false},
                          {"longer than it says", size, true}};
    // Each round needs a whole file to damage and gets it from the round before, whose load wrote
    // the atlas anew.
    for (const Case& c : cases) {
        std::filesystem::resize_file(file, c.keep);
        // The temporary stream closes at the end of this statement, so the extra byte is in the
        // file before Load reads it.
        if (c.extra) std::ofstream(file, std::ios::binary | std::ios::app) << 'x';
        FontAtlas rebaked;
        ASSERT_TRUE(rebaked.Load(Font(), false, dir_.string())) << c.what;
        EXPECT_FALSE(rebaked.FromCache()) << c.what;
        ExpectSameAtlas(baked, rebaked);
        EXPECT_EQ(std::filesystem::file_size(file), size) << c.what;
        // The damaged copy is replaced by a whole one: the next start reads it.
        FontAtlas again;
        ASSERT_TRUE(again.Load(Font(), false, dir_.string())) << c.what;
        EXPECT_TRUE(again.FromCache()) << c.what;
    }
}

TEST_F(FontAtlasCache, ChangedFontBytesAreNotServedTheOldAtlas) {
    FontAtlas original;
    ASSERT_TRUE(original.Load(Font(), false, dir_.string()));
    // The same font under the same name, one byte longer: its own hash, its own file.
    std::filesystem::create_directories(dir_ / "fonts");
    // The copy keeps its file name but lives in a subfolder, so only the path and the added byte
    // set it apart from the original.
    const std::string changed = (dir_ / "fonts" / "Lato-Black.ttf").string();
    std::filesystem::copy_file(Font(), changed);
    std::ofstream(changed, std::ios::binary | std::ios::app) << '\0';
    FontAtlas other;
    ASSERT_TRUE(other.Load(changed, false, dir_.string()));
    EXPECT_FALSE(other.FromCache());
    int atlases = 0;
    // The iterator does not descend into "fonts". Two atlases mean the changed font got its own
    // file and the original's was not overwritten.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        if (entry.path().extension() == ".sdfatlas") ++atlases;
    EXPECT_EQ(atlases, 2);
}

}  // namespace
}  // namespace engine::desktop
