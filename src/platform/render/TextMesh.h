#pragma once
// Text drawn in the scene (the decal on the car), laid out in the object's XY plane: it reads
// correctly when seen from -Z, that is by a camera looking along the object's +Z. One em is
// characterSize x fontSize / 10 metres (font size 0 counts as 10, so the defaults give 1 m).
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponent.h"

namespace sky {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class TextMesh : public RenderComponent {
public:
    Kind renderKind() const override { return Kind::TextMesh; }

    std::string text;  ///< UTF-8; '\n' breaks lines
    int fontSize = 0;
    float characterSize = 1;
    float lineSpacing = 1;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlign alignment = TextAlign::Left;
    Color color{1.0f};
    /// Null: DejaVu Sans.
    std::shared_ptr<Font> font;

    /// The glyph quads in local space, rebuilt when any setting above has changed.
    const Mesh& mesh();
    const Material& material();
    /// World-space box of the text (after mesh()).
    Bounds worldBounds();

    template <class V>
    void fields(V& v) {
        v("text", text);
        v("fontSize", fontSize);
        v("characterSize", characterSize);
        v("lineSpacing", lineSpacing);
        v("anchor", anchor);
        v("alignment", alignment);
        v("color", color);
    }

private:
    void rebuild();

    struct Built {
        std::string text;
        int fontSize = -1;
        float characterSize = 0;
        float lineSpacing = 0;
        TextAnchor anchor = TextAnchor::UpperLeft;
        TextAlign alignment = TextAlign::Left;
        Color color{0.0f};
        const Font* font = nullptr;
        bool operator==(const Built&) const = default;
    };
    Built built_;
    bool everBuilt_ = false;
    Mesh mesh_{"text"};
    std::shared_ptr<Material> material_;
};

}  // namespace sky
