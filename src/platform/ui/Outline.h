#pragma once
// Draws the graphic on its object four more times, shifted diagonally by effectDistance and
// in effectColor, behind the original: an outline for texts and images.
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace sky {

class Outline : public Component, public MeshEffect {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{1.0f, -1.0f};  ///< local units
    /// The copies take the graphic's own alpha on top of effectColor's.
    bool useGraphicAlpha = true;

    void modifyMesh(std::vector<Vertex2D>& vertices) override;
    std::uint64_t effectKey() const override;

    template <class V>
    void fields(V& v) {
        v("effectColor", effectColor);
        v("effectDistance", effectDistance);
        v("useGraphicAlpha", useGraphicAlpha);
    }
};

}  // namespace sky
