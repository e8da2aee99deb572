#pragma once
// A UI text: UTF-8 laid out with a font atlas inside the element's rectangle, aligned to one
// of nine anchor points, wrapped at the rectangle's width or left to run over, and cut at
// its bottom edge or left to run over.
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/ui/Graphic.h"

namespace sky {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    /// Null uses the default font (DejaVu Sans).
    std::shared_ptr<Font> font;
    float fontSize = 32.0f;  ///< canvas units, the em size
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    const std::string& text() const { return text_; }
    void setText(std::string text);

    const Font* activeFont() const;
    const Texture* mainTexture() const override;
    /// Size the whole text needs unwrapped, or wrapped at `wrapWidth` when given.
    Vec2 preferredSize(float wrapWidth = 0.0f) const;

    /// Local x of the caret before code point `index` on the first line.
    float caretX(int index) const;
    /// The code point index nearest to local x on the first line (for placing a caret).
    int indexAtX(float localX) const;

    template <class V>
    void fields(V& v) {
        v("text", text_);
        v("color", color);
        v("raycastTarget", raycastTarget);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("lineSpacing", lineSpacing);
        v("horizontalOverflow", horizontalOverflow);
        v("verticalOverflow", verticalOverflow);
    }

protected:
    void populateMesh(std::vector<Vertex2D>& out) override;
    bool contentChanged() override;

private:
    /// Where the layout's origin (top of the first line, alignment x) sits in local space.
    Vec2 layoutOrigin(const UiRect& r, const Vec2& blockSize) const;
    TextAlign horizontalAlign() const;

    std::string text_;
    // What the current mesh was built from.
    std::string builtText_;
    const Font* builtFont_ = nullptr;
    float builtSize_ = -1.0f;
    TextAnchor builtAlignment_ = TextAnchor::UpperLeft;
    float builtSpacing_ = -1.0f;
    HorizontalWrapMode builtWrap_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode builtVertical_ = VerticalWrapMode::Truncate;
};

}  // namespace sky
