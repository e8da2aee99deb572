#pragma once
// The 2D layer the UI draws through. Positions are in pixels of the drawable with the origin
// at the BOTTOM-LEFT corner and y up (the same way up as the GPU, and as the font layout).
// Batches are drawn after the 3D scene, in submission order, one draw call each, with alpha
// blending and no depth test; a batch's vertices form a triangle list.
#include <optional>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/Font.h"

namespace sky {

class Texture;

struct Vertex2D {
    Vec2 pos{0.0f};  ///< px, bottom-left origin, y up
    Vec2 uv{0.0f};   ///< (0, 0) samples the texture's bottom-left pixel
    Color color{1.0f};
};

/// Pixels, bottom-left origin, like Vertex2D::pos.
struct ScissorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Batch2D {
    /// Sampled and multiplied by the vertex colour; null draws plain vertex colours.
    const Texture* texture = nullptr;
    std::vector<Vertex2D> vertices;  ///< triangles: 3 per triangle
    /// Only pixels inside are touched; none = the whole drawable.
    std::optional<ScissorRect> scissor;
};

/// Two triangles covering [min, max].
inline void AppendQuad(Batch2D& b, Vec2 min, Vec2 max, Color color, Vec2 uvMin = Vec2(0.0f),
                       Vec2 uvMax = Vec2(1.0f)) {
    Vertex2D v00{min, uvMin, color};
    Vertex2D v10{{max.x, min.y}, {uvMax.x, uvMin.y}, color};
    Vertex2D v11{max, uvMax, color};
    Vertex2D v01{{min.x, max.y}, {uvMin.x, uvMax.y}, color};
    b.vertices.insert(b.vertices.end(), {v00, v10, v11, v00, v11, v01});
}

/// The glyphs of a layout placed with the layout's (0, 0) at `origin`; the batch's texture
/// must be the font's atlas.
inline void AppendText(Batch2D& b, const TextLayout& layout, Vec2 origin, Color color) {
    b.vertices.reserve(b.vertices.size() + layout.quads.size() * 6);
    for (const GlyphQuad& q : layout.quads)
        AppendQuad(b, origin + q.min, origin + q.max, color, q.uvMin, q.uvMax);
}

}  // namespace sky
