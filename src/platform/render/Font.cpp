/*
 * Loads a TrueType font, bakes a fixed set of characters into one atlas and lays out text as quads
 * that refer to it. Loading runs through loadFromMemory into bake, which must succeed before a
 * Font is handed out; afterwards the metrics and the glyph table are only read. Glyph measures are
 * stored at em size 1, and layout multiplies them by the requested size. Text passes through the
 * UTF-8 decoder first, so indices in a layout count code points, not bytes.
 */
#include "platform/render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/Log.h"

namespace sky {

// Defined here so that the stb types stay out of the header.
struct Font::FontInfo {
    stbtt_fontinfo info{};
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code points baked into the atlas: Latin scripts, the usual punctuation and a few
// symbols a menu or a decal may show.
struct Range {
    char32_t first;
    char32_t last;
};
// Both ends of a range are inclusive. Every added range takes room in the fixed-size atlas, and
// characters outside the table are drawn with the replacement glyph.
constexpr Range kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2027}, {0x2030, 0x203A},
    {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x2190, 0x2193}, {0x25B2, 0x25BC}, {0xFFFD, 0xFFFD},
};

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Stays 0 for a stray continuation byte or a lead byte of 0xF8 and above, which the check
        // below then rejects.
        int len = 0;
        char32_t cp = 0;
        // Smallest code point that needs this length; it exposes overlong forms. C0 80 would
        // decode to 0, which is below 0x80, and is refused.
        char32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            minimum = 0x10000;
        }
        // A sequence cut off by the end of the input fails here, before the loop can read past it.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(len);
        } else {
            out.push_back(kReplacement);
            // Skips one byte only, so a good character after a broken lead survives: E2 41 becomes
            // U+FFFD followed by 'A'.
            ++i;
        }
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Values that UTF-8 cannot carry are written as U+FFFD (EF BF BD), so the output is always
        // well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Must be defined where FontInfo is complete, because the unique_ptr member deletes it.
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open font file";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return loadFromMemory(std::move(bytes), path, error);
}

std::shared_ptr<Font> Font::loadFromMemory(std::vector<std::uint8_t> data, const std::string& name,
                                           std::string* error) {
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<Font> font(new Font());
    font->name_ = name;
    // The bytes have to be in their final place before bake: stb_truetype keeps a pointer into
    // them, and kerning reads through it later. Do not modify data_ afterwards.
    font->data_ = std::move(data);
    if (!font->bake(error)) return nullptr;
    return font;
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::mutex mutex;
    static std::shared_ptr<Font> font;
    static bool tried = false;
    std::lock_guard lock(mutex);
    // Remembers the attempt, not the result, so a missing font is looked up and logged once and
    // later calls return null at once. The lock makes concurrent first callers wait for the load.
    if (!tried) {
        tried = true;
        std::string error;
        font = load(kDefaultPath, &error);
        if (!font) Log::error("Font: " + error + " (install fonts-dejavu-core)");
    }
    return font;
}

bool Font::bake(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = name_ + ": " + why;
        return false;
    };
    // stb_truetype trusts the file's offsets; refuse files too small to hold the tables it
    // reads before it gets the chance to walk off the end.
    if (data_.size() < 12) return fail("not a TrueType font (file too small)");
    info_ = std::make_unique<FontInfo>();
    int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info_->info, data_.data(), offset))
        return fail("not a TrueType font");

    scale_ = stbtt_ScaleForMappingEmToPixels(&info_->info, 1.0f);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale_;
    descent_ = static_cast<float>(desc) * scale_;
    // The descent is negative, so subtracting it adds its depth: with 2048 units per em, 1900,
    // -500 and 0 give 2400 / 2048 = 1.17.
    lineHeight_ = static_cast<float>(asc - desc + gap) * scale_;
    if (!(lineHeight_ > 0)) return fail("font has no vertical metrics");

    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> packed;
    packed.reserve(std::size(kRanges));
    for (const Range& r : kRanges) {
        packed.emplace_back(static_cast<std::size_t>(r.last - r.first + 1));
        stbtt_pack_range pr{};
        // The macro selects em-based sizing, the same basis as scale_, so advances from the packer
        // and kerning from the font file agree.
        pr.font_size = STBTT_POINT_SIZE(kBakeSize);
        pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        pr.num_chars = static_cast<int>(r.last - r.first + 1);
        // The packer writes its results through this pointer, so the inner vectors must not be
        // resized before packing ends.
        pr.chardata_for_range = packed.back().data();
        ranges.push_back(pr);
    }

    std::vector<unsigned char> coverage(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    stbtt_pack_context pc;
    // A stride of 0 means tightly packed rows; the 2 pixels of padding keep neighbouring glyphs
    // apart when the atlas is filtered.
    if (!stbtt_PackBegin(&pc, coverage.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr))
        return fail("cannot start the glyph atlas");
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackSetSkipMissingCodepoints(&pc, 1);
    int packedOk =
        stbtt_PackFontRanges(&pc, data_.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    // Not fatal: the entries start zeroed, so a glyph without room has an empty box and is not
    // drawn.
    if (!packedOk) Log::warning("Font " + name_ + ": some glyphs did not fit the atlas");

    atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Color(1, 1, 1, 0));
    atlas_->name = "font atlas " + name_;
    atlas_->filterMode = FilterMode::Trilinear;
    atlas_->wrapMode = WrapMode::Clamp;
    auto& px = atlas_->mutablePixels();
    for (int y = 0; y < kAtlasSize; ++y)  // the packer writes the top row first
        for (int x = 0; x < kAtlasSize; ++x)
            px[(static_cast<std::size_t>(kAtlasSize - 1 - y) * kAtlasSize + x) * 4 + 3] =
                coverage[static_cast<std::size_t>(y) * kAtlasSize + x];
    atlas_->apply();

    const float inv = 1.0f / kBakeSize;
    const float texel = 1.0f / static_cast<float>(kAtlasSize);
    for (std::size_t ri = 0; ri < std::size(kRanges); ++ri) {
        for (std::size_t k = 0; k < packed[ri].size(); ++k) {
            char32_t cp = kRanges[ri].first + static_cast<char32_t>(k);
            int glyphIndex = stbtt_FindGlyphIndex(&info_->info, static_cast<int>(cp));
            // Index 0 is the font's missing glyph. The two spaces are kept regardless, so they
            // stay invisible and do not turn into the replacement glyph.
            if (glyphIndex == 0 && cp != 0x20 && cp != 0xA0) continue;  // not in this font
            const stbtt_packedchar& pch = packed[ri][k];
            GlyphInfo g;
            g.glyphIndex = glyphIndex;
            g.advance = pch.xadvance * inv;
            g.visible = pch.x1 > pch.x0 && pch.y1 > pch.y0;
            // The packer's y points down, so its bottom edge, negated, becomes the minimum: yoff =
            // -36 and yoff2 = 0 give 0 to 36 / 48 = 0.75 em.
            g.quadMin = Vec2(pch.xoff, -pch.yoff2) * inv;
            g.quadMax = Vec2(pch.xoff2, -pch.yoff) * inv;
            // Flipped like the pixel rows above: the glyph's lower edge y1 becomes the smaller v.
            g.uvMin = Vec2(pch.x0 * texel, 1.0f - pch.y1 * texel);
            g.uvMax = Vec2(pch.x1 * texel, 1.0f - pch.y0 * texel);
            glyphs_[cp] = g;
        }
    }
    if (glyphs_.count(U'A') == 0) return fail("font lacks the basic Latin letters");
    // If the font has neither character, replacement_ keeps its defaults and unknown characters
    // take no space and draw nothing.
    if (auto it = glyphs_.find(kReplacement); it != glyphs_.end())
        replacement_ = it->second;
    else if (auto q = glyphs_.find(U'?'); q != glyphs_.end())
        replacement_ = q->second;
    return true;
}

const GlyphInfo& Font::glyph(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it != glyphs_.end() ? it->second : replacement_;
}

float Font::kerning(const GlyphInfo& a, const GlyphInfo& b) const {
    if (a.glyphIndex == 0 || b.glyphIndex == 0) return 0;
    // The font file gives kerning in font units; scale_ brings it to em 1 like the stored
    // advances.
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->info, a.glyphIndex, b.glyphIndex)) *
           scale_;
}

float Font::advanceTo(std::u32string_view text, std::size_t count, float size) const {
    float pen = 0;
    count = std::min(count, text.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] == U'\n') break;
        const GlyphInfo& g = glyph(text[i]);
        pen += g.advance;
        // Kerning towards the next character is included even after the last one counted, so the
        // caret sits where layout places that next glyph.
        if (i + 1 < text.size() && text[i + 1] != U'\n') pen += kerning(g, glyph(text[i + 1]));
    }
    return pen * size;
}

TextLayout Font::layout(std::string_view utf8, const TextLayoutOptions& o) const {
    std::u32string text = DecodeUtf8(utf8);
    return layout(std::u32string_view(text), o);
}

TextLayout Font::layout(std::u32string_view text, const TextLayoutOptions& o) const {
    TextLayout out;
    // An unusable size becomes 0, which collapses the quads to points but still yields lines and
    // character indices.
    const float size = std::isfinite(o.size) && o.size > 0 ? o.size : 0.0f;
    const float spacing = std::isfinite(o.lineSpacing) ? o.lineSpacing : 1.0f;
    out.ascent = ascent(size);
    out.lineHeight = lineHeight(size) * spacing;

    // Line ranges [begin, end) of the text; a wrap at a space swallows that space.
    struct Line {
        std::size_t begin, end;
    };
    std::vector<Line> lines;
    const bool wrap = o.wrapWidth > 0 && std::isfinite(o.wrapWidth);
    // Wrapping is decided in em units so that size need not enter the loop: a width of 160 at size
    // 16 allows 10 em.
    const float wrapAt = wrap ? o.wrapWidth / std::max(size, 1e-6f) : 0.0f;
    std::size_t begin = 0;
    // The <= lets an empty text, or one ending in '\n', produce a final empty line.
    while (begin <= text.size()) {
        std::size_t end = begin;
        float pen = 0;
        std::size_t lastSpace = std::string_view::npos;
        bool broke = false;
        for (; end < text.size() && text[end] != U'\n'; ++end) {
            const GlyphInfo& g = glyph(text[end]);
            if (text[end] == U' ') lastSpace = end;
            // Uses the visible right edge, so blank space after the last glyph does not force a
            // wrap.
            float right = pen + (g.visible ? g.quadMax.x : g.advance);
            // Requiring end > begin keeps at least one character on a line, so a width narrower
            // than a glyph cannot loop forever. Spaces do not trigger a wrap and may hang past the
            // edge.
            if (wrap && end > begin && text[end] != U' ' && right > wrapAt) {
                if (lastSpace != std::string_view::npos) {
                    lines.push_back({begin, lastSpace});
                    // For "ab cd" overflowing at 'd', the lines become [0, 2) and, from index 3,
                    // "cd".
                    begin = lastSpace + 1;
                } else {
                    // No space to break at, so the word is split and this character starts the
                    // next line.
                    lines.push_back({begin, end});
                    begin = end;
                }
                broke = true;
                break;
            }
            pen += g.advance;
            if (end + 1 < text.size()) pen += kerning(g, glyph(text[end + 1]));
        }
        // The line is already stored and begin moved; measuring restarts there with a fresh pen.
        if (broke) continue;
        lines.push_back({begin, end});
        if (end >= text.size()) break;
        begin = end + 1;  // past the '\n'
    }

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float width = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g = glyph(text[i]);
            width += g.advance;
            // Kerning stops at the line's end, exactly as in the placement loop below; the two
            // sums must match or aligned lines would be off.
            if (i + 1 < line.end) width += kerning(g, glyph(text[i + 1]));
        }
        width *= size;
        out.lineWidths.push_back(width);
        out.size.x = std::max(out.size.x, width);
        float x = 0;
        if (o.align == TextAlign::Center)
            x = -width * 0.5f;
        else if (o.align == TextAlign::Right)
            x = -width;
        // With ascent 15 and line height 19 the baselines are -15, -34, -53. Line spacing does not
        // move the first one.
        const float baseline = -out.ascent - static_cast<float>(li) * out.lineHeight;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g = glyph(text[i]);
            // Spaces advance the pen without a quad, so quads can be fewer than characters; use
            // charIndex to map back.
            if (g.visible) {
                GlyphQuad q;
                q.min = Vec2(x, baseline) + g.quadMin * size;
                q.max = Vec2(x, baseline) + g.quadMax * size;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.line = static_cast<int>(li);
                q.charIndex = static_cast<int>(i);
                out.quads.push_back(q);
            }
            x += g.advance * size;
            if (i + 1 < line.end) x += kerning(g, glyph(text[i + 1])) * size;
        }
    }
    // There is at least one line, so empty text still measures one line high.
    out.size.y = static_cast<float>(lines.size()) * out.lineHeight;
    return out;
}

// Runs a complete layout and discards the quads, so its cost grows with the text; keep the result
// if it is needed often.
Vec2 Font::measure(std::string_view utf8, float size, float lineSpacing, float wrapWidth) const {
    TextLayoutOptions o;
    o.size = size;
    o.lineSpacing = lineSpacing;
    o.wrapWidth = wrapWidth;
    return layout(utf8, o).size;
}

}  // namespace sky
