#include "platform/ui/Outline.h"

namespace sky {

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
            if (useGraphicAlpha) c.a *= v.color.a;
            v.color = c;
            out.push_back(v);
        }
    out.insert(out.end(), vertices.begin(), vertices.end());
    vertices.swap(out);
}

}  // namespace sky
