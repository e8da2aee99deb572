/*
 * Builds an outline by adding four shifted, tinted copies of a mesh to its vertex list, and hashes
 * the settings that shape them into one key.
 */
#include "platform/ui/Outline.h"

#include <cstring>

namespace sky {

std::uint64_t Outline::effectKey() const {
    // FNV-1a over the settings' bytes: any change of colour, distance or flag shows.
    float values[7] = {effectColor.r,
                       effectColor.g,
                       effectColor.b,
                       effectColor.a,
                       effectDistance.x,
                       effectDistance.y,
                       useGraphicAlpha ? 1.0f : 0.0f};
    unsigned char bytes[sizeof values];
    std::memcpy(bytes, values, sizeof values);
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

void Outline::modifyMesh(std::vector<Vertex2D>& vertices) {
    const std::size_t n = vertices.size();
    if (n == 0) return;
    const Vec2 d = effectDistance;
    const Vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    std::vector<Vertex2D> out;
    out.reserve(n * 5);
    for (const Vec2& off : offsets)
        for (std::size_t i = 0; i < n; ++i) {
            Vertex2D v = vertices[i];
            v.pos += off;
            Color c = effectColor;
            // Effect alpha 0.5 on a vertex of alpha 0.5 gives 0.25.
            if (useGraphicAlpha) c.a *= v.color.a;
            v.color = c;
            out.push_back(v);
        }
    // The originals go last so that they are drawn over the copies.
    out.insert(out.end(), vertices.begin(), vertices.end());
    vertices.swap(out);
}

}  // namespace sky
