/*
 * Exercises textures, PNG files, UTF-8 decoding and font layout on the CPU, without opening a
 * window. Images keep their top row first while textures count from the bottom left, so loading a
 * PNG flips the rows. Text is decoded, laid out as quads with y pointing up and lines going down
 * from zero, and then appended to a 2D batch that samples the font's atlas texture. Loaders report
 * failure through a false result and an error string. The layout tests share a fixture that
 * fetches the default font before each one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

TEST(RenderTexture, PixelsRoundTripFromTheBottomLeft) {
    Texture t(4, 2, colors::black);
    t.setPixel(0, 0, Color(1, 0, 0, 1));
    t.setPixel(3, 1, Color(0, 0.5f, 1, 0.25f));
    EXPECT_EQ(t.pixels()[0], 255);  // first bytes are the bottom-left pixel
    EXPECT_EQ(t.pixels()[1], 0);
    Color c = t.getPixel(3, 1);
    EXPECT_NEAR(c.g, 0.5f, 1.0f / 255);
    EXPECT_NEAR(c.a, 0.25f, 1.0f / 255);
    // Four bytes a pixel, rows from the bottom: pixel (3, 1) starts at (1 * 4 + 3) * 4 = 28, and
    // its blue byte is number 30.
    EXPECT_EQ(t.pixels()[(1 * 4 + 3) * 4 + 2], 255);
    // Clamped reads, ignored writes outside the texture, warned once.
    LogCapture log;
    // Column 4 is the first one past the edge of a texture 4 wide. Both this write and the next
    // are dropped, but they share one warning.
    t.setPixel(4, 0, colors::white);
    t.setPixel(-1, 9, colors::white);
    EXPECT_EQ(log.count("outside 4x2"), 1);
    // Reads clamp each axis on its own: 99 becomes 3 and -5 becomes 0.
    EXPECT_EQ(t.getPixel(99, -5), t.getPixel(3, 0));
    // The list must hold exactly 4 * 2 = 8 colours; seven are refused.
    EXPECT_FALSE(t.setPixels(std::vector<Color>(7)));
    EXPECT_TRUE(t.setPixels(std::vector<Color>(8, colors::green)));
    EXPECT_EQ(t.getPixel(2, 1), colors::green);
    // apply() must change the version, so whoever remembers the old number can tell that the
    // pixels are new.
    unsigned v = t.version();
    t.apply();
    EXPECT_NE(t.version(), v);
}

TEST(RenderTexture, SizeIsClampedAndChannelsRound) {
    LogCapture log;
    // Both sides are corrected on their own: 0 is raised to 1 and 100000 is cut to the maximum.
    Texture t(0, 100000);
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.height(), Texture::kMaxSize);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "out of range"));
    EXPECT_EQ(ToByte(0.15f), 38);  // 38.25 rounds down
    EXPECT_EQ(ToByte(0.6f), 153);
    EXPECT_EQ(ToByte(-1.0f), 0);
    // NaN fails every ordered comparison, and converting it to an integer is undefined in C++, so
    // it needs a defined result of its own.
    EXPECT_EQ(ToByte(std::nanf("")), 0);
    EXPECT_EQ(ToByte(2.0f), 255);
}

TEST(RenderTexture, PngLoadPutsTheTopRowAtTheTop) {
    std::string dir = test::tempDir("png");
    Image img;
    img.width = 2;
    img.height = 2;
    // Top row red, bottom row blue.
    img.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::string error;
    ASSERT_TRUE(WritePng(dir + "/a.png", img, &error)) << error;
    auto tex = Texture::loadPng(dir + "/a.png", &error);
    ASSERT_TRUE(tex) << error;
    // Row 0 of a texture is the bottom one, so it holds the last row of the file.
    EXPECT_EQ(tex->getPixel(0, 0), colors::blue);
    EXPECT_EQ(tex->getPixel(1, 1), colors::red);

    Image back;
    ASSERT_TRUE(ReadPng(dir + "/a.png", back, &error));
    // The same file read as a plain Image is not flipped: its pixel (0, 0) is the top left.
    EXPECT_EQ(back.pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
}

TEST(RenderTexture, BadFilesNameThemselves) {
    std::string dir = test::tempDir("badpng");
    std::string error;
    EXPECT_FALSE(Texture::loadPng(dir + "/missing.png", &error));
    EXPECT_NE(error.find("missing.png: cannot open"), std::string::npos) << error;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(dir + "/junk.png") << "this is not a picture";
    EXPECT_FALSE(Texture::loadPng(dir + "/junk.png", &error));
    EXPECT_NE(error.find("junk.png: "), std::string::npos) << error;
    std::ofstream(dir + "/empty.png");
    EXPECT_FALSE(Texture::loadPng(dir + "/empty.png", &error));
    EXPECT_FALSE(WritePng(dir + "/no/such/dir/x.png", Image{}, &error));
    // A proper one-pixel image, so the missing folder is the only thing that can make the write
    // fail.
    Image one{1, 1, {1, 2, 3, 4}};
    EXPECT_FALSE(WritePng(dir + "/no/such/dir/x.png", one, &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
}

TEST(RenderFont, Utf8DecodingNeverStops) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // The two bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9. In the broken cases each bad byte
    // becomes one U+FFFD and decoding goes on after it. The literal with FF is split in two
    // because the letter b is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"Az", U"Az"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xC3", U"a\uFFFD"},                    // truncated
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xFF"
         "b",
         U"\uFFFDb"},
        {"\x80", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
        // Only clean input can make the round trip, since U+FFFD does not remember which bytes it
        // replaced.
        if (c.out.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(EncodeUtf8(c.out), c.in);
        }
    }
}

class RenderFontLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::defaultFont();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // font without checking it.
        ASSERT_TRUE(font) << "DejaVu Sans is needed (fonts-dejavu-core)";
    }
    std::shared_ptr<Font> font;
};

TEST_F(RenderFontLayout, MetricsScaleWithSizeAndKerningApplies) {
    EXPECT_GT(font->ascent(20), 0);
    // Heights are measured from the baseline with y up, so the part below it is negative.
    EXPECT_LT(font->descent(20), 0);
    EXPECT_NEAR(font->lineHeight(40), 2 * font->lineHeight(20), 1e-4f);
    const GlyphInfo& a = font->glyph(U'A');
    const GlyphInfo& v = font->glyph(U'V');
    float av = font->measure("AV", 10).x;
    // Advances and kerning are stored for size 1 and multiplied by the size. The negative kerning
    // pulls the V towards the A.
    EXPECT_NEAR(av, (a.advance + v.advance + font->kerning(a, v)) * 10, 1e-3f);
    EXPECT_LT(font->kerning(a, v), 0) << "DejaVu kerns A and V together";
    EXPECT_NEAR(font->measure("AVAV", 30).x, 3 * font->measure("AVAV", 10).x, 1e-3f);
    // Characters the atlas lacks draw the replacement glyph rather than nothing.
    EXPECT_FALSE(font->hasGlyph(U'\u4E2D'));
    // These three bytes are the UTF-8 form of the character just shown to be absent.
    EXPECT_GT(font->measure("\xE4\xB8\xAD", 10).x, 0);
    EXPECT_TRUE(font->hasGlyph(U'\u00E9'));
    EXPECT_TRUE(font->hasGlyph(U'\u20AC'));
}

TEST_F(RenderFontLayout, LinesAlignmentAndWrapping) {
    TextLayoutOptions o;
    o.size = 20;
    TextLayout one = font->layout("Hello", o);
    TextLayout two = font->layout("Hello\nWorld!", o);
    EXPECT_EQ(one.lineWidths.size(), 1u);
    ASSERT_EQ(two.lineWidths.size(), 2u);
    EXPECT_NEAR(two.size.y, 2 * font->lineHeight(20), 1e-4f);
    EXPECT_EQ(one.quads.size(), 5u);
    // 5 letters and 6 make 11; the line break itself draws nothing.
    EXPECT_EQ(two.quads.size(), 11u);
    // The first line hangs below y = 0, the second below the first.
    for (const GlyphQuad& q : two.quads) {
        EXPECT_LE(q.max.y, 0.5f);
        if (q.line == 1) {
            EXPECT_LT(q.max.y, -font->lineHeight(20) + font->ascent(20) + 0.5f);
        }
    }
    o.align = TextAlign::Center;
    TextLayout centred = font->layout("Hello", o);
    // Alignment moves a line around x = 0: centring shifts it left by half its width, and right
    // alignment by the whole width.
    EXPECT_NEAR(centred.quads.front().min.x + centred.lineWidths[0] * 0.5f, one.quads.front().min.x,
                1e-3f);
    o.align = TextAlign::Right;
    TextLayout right = font->layout("Hello", o);
    EXPECT_NEAR(right.quads.back().min.x, one.quads.back().min.x - one.lineWidths[0], 1e-3f);

    o.align = TextAlign::Left;
    // The extra unit keeps rounding from breaking a line that just fits.
    o.wrapWidth = font->measure("jumps over", 20).x + 1;
    TextLayout wrapped = font->layout("the quick fox jumps over the lazy dog", o);
    // Filling each line with as many words as fit gives "the quick", "fox jumps", "over the" and
    // "lazy dog".
    EXPECT_GE(wrapped.lineWidths.size(), 4u);
    for (float w : wrapped.lineWidths) EXPECT_LE(w, o.wrapWidth);
    // A word longer than the width is cut between characters instead of looping forever.
    o.wrapWidth = 25;
    TextLayout cut = font->layout("WWWWWWWWWW", o);
    EXPECT_GE(cut.lineWidths.size(), 3u);
    // Cutting the word must not drop or repeat a letter.
    EXPECT_EQ(cut.quads.size(), 10u);
    // Empty text is one empty line; bad sizes lay out nothing rather than garbage.
    EXPECT_EQ(font->layout("", o).lineWidths.size(), 1u);
    // NaN would spread into every position, so the layout must come back with zero size.
    o.size = std::nanf("");
    EXPECT_EQ(font->layout("abc", o).size.x, 0);
}

TEST_F(RenderFontLayout, GlyphsSitOnInkInTheAtlas) {
    const auto& atlas = *font->atlas();
    TextLayoutOptions o;
    o.size = Font::kBakeSize;
    TextLayout l = font->layout("H", o);
    ASSERT_EQ(l.quads.size(), 1u);
    const GlyphQuad& q = l.quads[0];
    // The left stem of the H: a quarter of the way across, half way up the glyph.
    int x = static_cast<int>((q.uvMin.x + (q.uvMax.x - q.uvMin.x) * 0.2f) * atlas.width());
    // Texture coordinates run from 0 to 1, so multiplying by the atlas size gives the pixel to
    // look at.
    int y = static_cast<int>((q.uvMin.y + q.uvMax.y) * 0.5f * atlas.height());
    EXPECT_GT(atlas.getPixel(x, y).a, 0.8f);
    int mx = static_cast<int>((q.uvMin.x + q.uvMax.x) * 0.5f * atlas.width());
    int my = static_cast<int>((q.uvMin.y + (q.uvMax.y - q.uvMin.y) * 0.8f) * atlas.height());
    EXPECT_LT(atlas.getPixel(mx, my).a, 0.2f) << "between the stems, above the bar";
    // The glyph's shape is in alpha and its red stays full even on ink, so the vertex colour can
    // tint the text.
    EXPECT_EQ(atlas.getPixel(x, y).r, 1.0f);

    Batch2D b;
    // The batch gets a bare pointer, so the font has to keep the atlas alive while the batch is in
    // use.
    b.texture = font->atlas().get();
    AppendText(b, l, Vec2(10, 100), colors::red);
    // One quad becomes two triangles of three vertices. Vertex 0 is the minimum corner and vertex
    // 2 the opposite one.
    ASSERT_EQ(b.vertices.size(), 6u);
    EXPECT_EQ(b.vertices[0].pos, Vec2(10, 100) + q.min);
    EXPECT_EQ(b.vertices[2].uv, q.uvMax);
}

TEST(RenderFont, BadFontFilesAreRefused) {
    std::string dir = test::tempDir("badfont");
    std::string error;
    EXPECT_FALSE(Font::load(dir + "/nope.ttf", &error));
    EXPECT_NE(error.find("nope.ttf: cannot open"), std::string::npos);
    std::ofstream(dir + "/junk.ttf") << "not a font at all, just words";
    EXPECT_FALSE(Font::load(dir + "/junk.ttf", &error));
    EXPECT_NE(error.find("junk.ttf: not a TrueType font"), std::string::npos) << error;
    // An empty buffer has no header to inspect and must be refused as well.
    EXPECT_FALSE(Font::loadFromMemory({}, "empty", &error));
}

}  // namespace
}  // namespace sky
