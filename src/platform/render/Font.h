#pragma once
// A TrueType font baked once into a texture atlas, shared by the UI and by 3D text.
//
// Sizes are em sizes in pixels (or in whatever unit the caller scales by: 3D text lays out at
// size 1 and scales to metres). Layout coordinates have y up: the top of the first line is at
// y = 0, its baseline at y = -ascent(size), and later lines go downwards. The atlas keeps
// coverage in alpha with white colour, so glyphs take their colour from the vertices.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/Texture.h"

namespace sky {

/// Decodes UTF-8; malformed or overlong sequences and surrogates become U+FFFD, one per bad
/// byte, so no input can stop the decoder.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

/// One glyph at em size 1: quad corners relative to the pen on the baseline (y up) and its
/// place in the atlas.
struct GlyphInfo {
    int glyphIndex = 0;  // in the font file, for kerning
    float advance = 0;
    Vec2 quadMin{0.0f};
    Vec2 quadMax{0.0f};
    Vec2 uvMin{0.0f};
    Vec2 uvMax{0.0f};
    bool visible = false;  // false for spaces
};

struct GlyphQuad {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 uvMin{0.0f};
    Vec2 uvMax{0.0f};
    int line = 0;
    int charIndex = 0;  // index into the decoded text
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<float> lineWidths;
    /// Widest line and the block's height (lines x line height).
    Vec2 size{0.0f};
    float ascent = 0;
    float lineHeight = 0;
};

struct TextLayoutOptions {
    float size = 16;                    ///< em size in pixels (or scene units)
    TextAlign align = TextAlign::Left;  ///< Left: lines start at x = 0; Center: centred on 0;
                                        ///< Right: lines end at x = 0
    float lineSpacing = 1;              ///< factor on the font's line height
    float wrapWidth = 0;                ///< break lines at spaces to fit; 0 = no wrapping
};

class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kBakeSize = 48;  ///< px, em size of the atlas glyphs
    static constexpr int kAtlasSize = 1024;

    /// Null with `error` set ("<path>: <reason>") when the file is missing or not a font.
    static std::shared_ptr<Font> load(const std::string& path, std::string* error);
    static std::shared_ptr<Font> loadFromMemory(std::vector<std::uint8_t> data,
                                                const std::string& name, std::string* error);
    /// DejaVu Sans, loaded once; null (and an error in the log) when it is not installed.
    static std::shared_ptr<Font> defaultFont();

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }

    float ascent(float size) const { return ascent_ * size; }
    /// Negative: below the baseline.
    float descent(float size) const { return descent_ * size; }
    float lineHeight(float size) const { return lineHeight_ * size; }

    /// The glyph for a code point, or the replacement glyph when the atlas lacks it.
    const GlyphInfo& glyph(char32_t codepoint) const;
    bool hasGlyph(char32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
    float kerning(const GlyphInfo& a, const GlyphInfo& b) const;

    TextLayout layout(std::string_view utf8, const TextLayoutOptions& options) const;
    TextLayout layout(std::u32string_view text, const TextLayoutOptions& options) const;
    /// Size of the laid-out block (widest line, lines x line height).
    Vec2 measure(std::string_view utf8, float size, float lineSpacing = 1,
                 float wrapWidth = 0) const;
    /// Pen x after the first `count` characters of a single line (caret placement).
    float advanceTo(std::u32string_view text, std::size_t count, float size) const;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

private:
    Font() = default;
    bool bake(std::string* error);

    struct FontInfo;
    std::string name_;
    std::vector<std::uint8_t> data_;
    std::unique_ptr<FontInfo> info_;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
    GlyphInfo replacement_;
    float ascent_ = 0;
    float descent_ = 0;
    float lineHeight_ = 0;
    float scale_ = 0;  // font units to em 1
};

}  // namespace sky
