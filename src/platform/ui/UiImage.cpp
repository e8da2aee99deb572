/*
 * Turns a sprite and a rectangle into textured quads: one for a simple image, up to nine for a
 * sliced one. The sprite supplies the pixel area and its UVs, and populateMesh chooses the layout
 * and appends the vertices. It also records the settings it built from, which contentChanged
 * compares with the current ones to tell whether the mesh is out of date.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>

#include "platform/render/Texture.h"

namespace sky {

Sprite Sprite::fromTexture(std::shared_ptr<Texture> texture, Vec4 border, float pixelsPerUnit) {
    Sprite s;
    s.texture = std::move(texture);
    s.border = border;
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

// An explicit `rect` counts only when both its sizes are positive; otherwise the whole texture is
// used.
UiRect Sprite::pixelRect() const {
    if (!texture) return {};
    if (rect.size.x > 0.0f && rect.size.y > 0.0f) return rect;
    return {Vec2(0.0f),
            Vec2(static_cast<float>(texture->width()), static_cast<float>(texture->height()))};
}

Vec2 Sprite::uvMin() const {
    if (!texture) return Vec2(0.0f);
    return pixelRect().min /
           Vec2(static_cast<float>(texture->width()), static_cast<float>(texture->height()));
}

Vec2 Sprite::uvMax() const {
    if (!texture) return Vec2(1.0f);
    return pixelRect().max() /
           Vec2(static_cast<float>(texture->width()), static_cast<float>(texture->height()));
}

void UiImage::setNativeSize() {
    if (!sprite.valid()) return;
    const float ppu = sprite.pixelsPerUnit > 0.0f ? sprite.pixelsPerUnit : 1.0f;
    RectTransform& rt = rectTransform();
    rt.setAnchors(rt.anchorMin(), rt.anchorMin());
    rt.setSizeDelta(sprite.pixelRect().size / ppu);
}

bool UiImage::contentChanged() {
    return !(built_ == sprite) || builtType_ != type || builtFill_ != fillCenter ||
           builtAspect_ != preserveAspect;
}

void UiImage::populateMesh(std::vector<Vertex2D>& out) {
    // Recorded before the early return below, so an empty rectangle also counts as built.
    built_ = sprite;
    builtType_ = type;
    builtFill_ = fillCenter;
    builtAspect_ = preserveAspect;
    UiRect r = rectTransform().rect();
    // Written as negated comparisons so that a NaN size is rejected too.
    if (!(r.size.x > 0.0f) || !(r.size.y > 0.0f)) return;
    if (type == Type::Sliced && sprite.valid() && sprite.border != Vec4(0.0f)) {
        populateSliced(out, r);
        return;
    }
    if (preserveAspect && sprite.valid()) {
        const Vec2 px = sprite.pixelRect().size;
        if (px.x > 0.0f && px.y > 0.0f) {
            const float aspect = px.x / px.y;
            Vec2 size = r.size;
            // Shrinks the side that is too long: a square sprite in a 200 x 100 rectangle has
            // aspect 1, so the width drops to 100, and a pivot x of 0.5 then moves the left edge
            // by 50.
            if (size.x / size.y > aspect)
                size.x = size.y * aspect;
            else
                size.y = size.x / aspect;
            // Keep the picture about the pivot, as the rectangle is.
            const Vec2 pivot = rectTransform().pivot();
            r.min = r.min + (r.size - size) * pivot;
            r.size = size;
        }
    }
    AppendLocalQuad(out, r.min, r.max(), color, sprite.uvMin(), sprite.uvMax());
}

void UiImage::populateSliced(std::vector<Vertex2D>& out, const UiRect& r) {
    const float ppu = sprite.pixelsPerUnit > 0.0f ? sprite.pixelsPerUnit : 1.0f;
    const UiRect px = sprite.pixelRect();
    // Borders in local units; when the rectangle is smaller than both borders together,
    // they shrink in proportion rather than overlap.
    Vec2 lo(sprite.border.x / ppu, sprite.border.y / ppu);
    Vec2 hi(sprite.border.z / ppu, sprite.border.w / ppu);
    // Borders of 30 and 10 in a width of 20 total 40, so k is 0.5 and they become 15 and 5,
    // leaving no middle column.
    for (int a = 0; a < 2; ++a) {
        const float total = lo[a] + hi[a];
        if (total > r.size[a] && total > 0.0f) {
            const float k = r.size[a] / total;
            lo[a] *= k;
            hi[a] *= k;
        }
    }
    const Vec2 texSize(static_cast<float>(sprite.texture->width()),
                       static_cast<float>(sprite.texture->height()));
    const float xs[4] = {r.min.x, r.min.x + lo.x, r.max().x - hi.x, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + lo.y, r.max().y - hi.y, r.max().y};
    // The UVs use the full pixel borders even when `lo` and `hi` were shrunk, so a squeezed corner
    // still shows its whole picture.
    const float us[4] = {px.min.x / texSize.x, (px.min.x + sprite.border.x) / texSize.x,
                         (px.max().x - sprite.border.z) / texSize.x, px.max().x / texSize.x};
    const float vs[4] = {px.min.y / texSize.y, (px.min.y + sprite.border.y) / texSize.y,
                         (px.max().y - sprite.border.w) / texSize.y, px.max().y / texSize.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Cells without area, such as a side with no border, add no vertices.
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            AppendLocalQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, color, {us[i], vs[j]},
                            {us[i + 1], vs[j + 1]});
        }
}

}  // namespace sky
