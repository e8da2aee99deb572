#pragma once
// A UI image: a sprite, or a plain colour without one. Sliced images keep their sprite's
// borders at a fixed size and stretch the middle (buttons and panels of any size from one
// small picture).
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace sky {

class UiImage : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1 };

    Sprite sprite;
    Type type = Type::Simple;
    /// Sliced: draw the middle part (false leaves a frame).
    bool fillCenter = true;
    /// Simple: letterbox the sprite inside the rectangle instead of stretching it.
    bool preserveAspect = false;

    const Texture* mainTexture() const override { return sprite.texture.get(); }
    /// Sizes the rectangle to the sprite's pixels (divided by its pixels per unit).
    void setNativeSize();

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
        v("type", type);
        v("fillCenter", fillCenter);
        v("preserveAspect", preserveAspect);
    }

protected:
    void populateMesh(std::vector<Vertex2D>& out) override;
    bool contentChanged() override;

private:
    void populateSliced(std::vector<Vertex2D>& out, const UiRect& r);

    Sprite built_;
    Type builtType_ = Type::Simple;
    bool builtFill_ = true;
    bool builtAspect_ = false;
};

}  // namespace sky
