/*
 * Lays a string out with a font and turns its glyphs into quads in the element's local space, and
 * answers caret queries on the text. populateMesh records the inputs it built from, and
 * contentChanged compares the current ones with that record. The alignment's number is read as a
 * grid of three columns: the remainder by 3 is the column and the quotient is the row.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace sky {

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setVerticesDirty();
}

const Font* Text::activeFont() const {
    if (font) return font.get();
    // Created on first use and shared by every Text without a font of its own.
    static std::shared_ptr<Font> fallback = Font::defaultFont();
    return fallback.get();
}

const Texture* Text::mainTexture() const {
    const Font* f = activeFont();
    return f ? f->atlas().get() : nullptr;
}

TextAlign Text::horizontalAlign() const {
    switch (static_cast<int>(alignment) % 3) {
        case 1:
            return TextAlign::Center;
        case 2:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

Vec2 Text::layoutOrigin(const UiRect& r, const Vec2& block) const {
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float x = column == 0 ? r.min.x : column == 1 ? r.center().x : r.max().x;
    const float top = r.max().y;
    // y is the top edge of the block, which hangs down from it. In a rectangle from -50 to 50, a
    // block 40 high starts at 50, 20 or -10 for rows 0, 1 and 2.
    const float y = row == 0 ? top : row == 1 ? r.center().y + block.y * 0.5f : r.min.y + block.y;
    return {x, y};
}

Vec2 Text::preferredSize(float wrapWidth) const {
    const Font* f = activeFont();
    if (!f) return Vec2(0.0f);
    return f->measure(text_, fontSize, lineSpacing, wrapWidth);
}

// Catches fields such as fontSize that are written without marking the vertices dirty. Colour and
// the rectangle are not compared.
bool Text::contentChanged() {
    return builtText_ != text_ || builtFont_ != activeFont() || builtSize_ != fontSize ||
           builtAlignment_ != alignment || builtSpacing_ != lineSpacing ||
           builtWrap_ != horizontalOverflow || builtVertical_ != verticalOverflow;
}

void Text::populateMesh(std::vector<Vertex2D>& out) {
    // Recorded before the early return below, so empty text also counts as built and is not
    // reported as changed again.
    builtText_ = text_;
    builtFont_ = activeFont();
    builtSize_ = fontSize;
    builtAlignment_ = alignment;
    builtSpacing_ = lineSpacing;
    builtWrap_ = horizontalOverflow;
    builtVertical_ = verticalOverflow;
    const Font* f = activeFont();
    if (!f || text_.empty() || !(fontSize > 0.0f) || !std::isfinite(fontSize)) return;
    const UiRect& r = rectTransform().rect();
    TextLayoutOptions o;
    o.size = fontSize;
    o.align = horizontalAlign();
    o.lineSpacing = lineSpacing;
    // A width of 0 stands for no wrapping, so a rectangle without width gets a tiny positive one
    // to keep wrapping on.
    o.wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(r.size.x, 1e-3f) : 0.0f;
    const TextLayout layout = f->layout(text_, o);
    // Lines that would stick out below the rectangle are left out whole.
    int lines = static_cast<int>(layout.lineWidths.size());
    if (verticalOverflow == VerticalWrapMode::Truncate && layout.lineHeight > 0.0f) {
        // The small addition absorbs rounding: three lines of 20 still fit a height of 60 if the
        // quotient comes out just under 3.
        const int fit = static_cast<int>(std::floor(r.size.y / layout.lineHeight + 1e-4f));
        lines = std::min(lines, std::max(fit, 0));
    }
    // Alignment uses the height of the lines shown, so lines left out do not push the others off
    // their place.
    const float shownHeight = static_cast<float>(lines) * layout.lineHeight;
    const Vec2 origin = layoutOrigin(r, Vec2(layout.size.x, shownHeight));
    out.reserve(layout.quads.size() * 6);
    for (const GlyphQuad& q : layout.quads) {
        // Stopping here relies on the quads coming in line order.
        if (q.line >= lines) break;
        AppendLocalQuad(out, origin + q.min, origin + q.max, color, q.uvMin, q.uvMax);
    }
}

// Treats the text as one unwrapped line. The index counts decoded characters, not bytes, and is
// held between 0 and the length. Centred text 60 wide in a rectangle from -50 to 50 starts at -30.
float Text::caretX(int index) const {
    const Font* f = activeFont();
    const UiRect& r = rectTransform().rect();
    if (!f) return r.min.x;
    const std::u32string decoded = DecodeUtf8(text_);
    const std::size_t n = decoded.size();
    const std::size_t i = index < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(index), n);
    const float width = f->advanceTo(decoded, n, fontSize);
    float start = r.min.x;
    if (horizontalAlign() == TextAlign::Center)
        start = r.center().x - width * 0.5f;
    else if (horizontalAlign() == TextAlign::Right)
        start = r.max().x - width;
    return start + f->advanceTo(decoded, i, fontSize);
}

int Text::indexAtX(float localX) const {
    const std::size_t n = DecodeUtf8(text_).size();
    int best = 0;
    float bestDistance = std::fabs(caretX(0) - localX);
    for (std::size_t i = 1; i <= n; ++i) {
        const float d = std::fabs(caretX(static_cast<int>(i)) - localX);
        // Strictly less, so a point midway between two caret positions keeps the lower index.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace sky
