#pragma once
// A picture for UI images: a texture (shared, so sprites copy cheaply) and the part of it
// to show, with optional borders for 9-slice stretching.
#include <memory>

#include "platform/core/MathUtil.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class Texture;

struct Sprite {
    std::shared_ptr<Texture> texture;
    /// Texture pixels shown (origin bottom-left); an empty rectangle means the whole texture.
    UiRect rect;
    /// 9-slice borders in texture pixels: left, bottom, right, top.
    Vec4 border{0.0f};
    /// Texture pixels per canvas unit (2 = a 64 px corner covers 32 units).
    float pixelsPerUnit = 1.0f;

    static Sprite fromTexture(std::shared_ptr<Texture> texture, Vec4 border = Vec4(0.0f),
                              float pixelsPerUnit = 1.0f);
    bool valid() const { return texture != nullptr; }
    /// The shown rectangle in pixels, whole texture when none was given.
    UiRect pixelRect() const;
    /// Texture coordinates of the shown rectangle.
    Vec2 uvMin() const;
    Vec2 uvMax() const;
    bool operator==(const Sprite& o) const {
        return texture == o.texture && rect == o.rect && border == o.border &&
               pixelsPerUnit == o.pixelsPerUnit;
    }
};

}  // namespace sky
