/*
 * Turns a string into a mesh of glyph quads and pairs it with a material that samples the font's
 * atlas. mesh() compares the current settings with a snapshot of the last build and calls
 * rebuild() only when they differ, so the public fields can be set freely without a dirty flag.
 * worldBounds() goes through mesh() and so reflects the latest settings.
 */
#include "platform/render/TextMesh.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace sky {

const Mesh& TextMesh::mesh() {
    const Font* f = font ? font.get() : Font::defaultFont().get();
    Built now{text, fontSize, characterSize, lineSpacing, anchor, alignment, color, f};
    if (!everBuilt_ || !(now == built_)) {
        // The snapshot must be stored before rebuild(), which takes its font from it. It is kept
        // even when the result is empty, so blank text is not laid out again on each call.
        built_ = std::move(now);
        everBuilt_ = true;
        rebuild();
    }
    return mesh_;
}

const Material& TextMesh::material() {
    std::shared_ptr<Font> f = font ? font : Font::defaultFont();
    if (!material_) {
        material_ = std::make_shared<Material>("Text");
        material_->name = "Text";
    }
    std::shared_ptr<Texture> atlas = f ? f->atlas() : nullptr;
    // Checked on each call because the font, and with it the atlas, can be swapped after the
    // material was made.
    if (material_->mainTexture() != atlas) material_->setMainTexture(atlas);
    return *material_;
}

void TextMesh::rebuild() {
    mesh_.markDynamic();
    mesh_.clear();
    const Font* f = built_.font;
    if (!f || text.empty()) return;
    float em = (std::isfinite(characterSize) ? characterSize : 0.0f) * 0.1f *
               static_cast<float>(fontSize > 0 ? fontSize : 10);
    // Zero and negative sizes stop here with the mesh already cleared, as does a non-finite
    // characterSize, counted as 0 above. For scale, characterSize 0.5 with fontSize 24 gives 0.5 *
    // 0.1 * 24 = 1.2 m.
    if (!(em > 0)) return;
    TextLayoutOptions o;
    o.size = em;
    o.align = alignment;
    o.lineSpacing = lineSpacing;
    TextLayout layout = f->layout(text, o);

    // Horizontal extent of the block for the chosen alignment, then the anchor's offset.
    float w = layout.size.x;
    // The block's left edge before shifting. With w = 4 and centred lines it is -2, so a left
    // anchor shifts by +2 and the text spans 0 to 4.
    float left = alignment == TextAlign::Left ? 0.0f : alignment == TextAlign::Center ? -w / 2 : -w;
    // Relies on TextAnchor's values running row by row in threes: MiddleRight is 5, giving column
    // 2 and row 1.
    int column = static_cast<int>(anchor) % 3;
    int row = static_cast<int>(anchor) / 3;
    Vec2 shift(column == 0   ? -left
               : column == 1 ? -(left + w / 2)
                             : -(left + w),
               row == 0   ? 0.0f
               : row == 1 ? layout.size.y / 2
                          : layout.size.y);

    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<Color> c;
    std::vector<Vec3> n;
    std::vector<std::uint32_t> idx;
    for (const GlyphQuad& q : layout.quads) {
        // Each glyph owns four vertices, so the second quad starts at 4 and is indexed 4, 5, 6 and
        // 4, 6, 7.
        auto base = static_cast<std::uint32_t>(v.size());
        Vec2 a = q.min + shift, b = q.max + shift;
        v.insert(v.end(),
                 {Vec3(a.x, a.y, 0), Vec3(a.x, b.y, 0), Vec3(b.x, b.y, 0), Vec3(b.x, a.y, 0)});
        uv.insert(uv.end(),
                  {q.uvMin, Vec2(q.uvMin.x, q.uvMax.y), q.uvMax, Vec2(q.uvMax.x, q.uvMin.y)});
        c.insert(c.end(), 4, color);
        n.insert(n.end(), 4, Vec3(0, 0, -1));
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh_.setVertices(std::move(v));
    mesh_.setUv(std::move(uv));
    mesh_.setColors(std::move(c));
    mesh_.setNormals(std::move(n));
    mesh_.setTriangles(std::move(idx));
    mesh_.recalculateBounds();
}

Bounds TextMesh::worldBounds() {
    return mesh().bounds().transformed(transform().localToWorldMatrix());
}

}  // namespace sky
