/*
 * Computes the box, plane, sphere, cylinder and quad meshes. Each builder fills parallel lists of
 * positions, normals and uvs, one entry per vertex in each, plus triangle indices into them, and
 * finish() moves the lists into a new mesh. Triangles run clockwise as seen from outside. Vertices
 * are doubled wherever a normal or a uv must jump: at box edges, at cap rims and along the seam
 * where a round shape closes.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

// Appends a quad given its corners in clockwise order as seen from the front.
void addQuad(std::vector<Vec3>& v, std::vector<Vec3>& n, std::vector<Vec2>& uv,
             std::vector<std::uint32_t>& idx, const Vec3 (&c)[4], const Vec3& normal) {
    // Taken before the corners are pushed, so the indices point at this quad whatever the lists
    // already hold. The second face of a box gets base 4 and the triangles 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<std::uint32_t>(v.size());
    const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        v.push_back(c[i]);
        n.push_back(normal);
        uv.push_back(uvs[i]);
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> finish(std::string name, std::vector<Vec3> v, std::vector<Vec3> n,
                             std::vector<Vec2> uv, std::vector<std::uint32_t> idx) {
    auto m = std::make_shared<Mesh>(std::move(name));
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(idx));
    // The renderer culls by these bounds, so they are computed once the vertices are in.
    m->recalculateBounds();
    return m;
}

}  // namespace

std::shared_ptr<Mesh> CreateCubeMesh(const Vec3& size) {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    Vec3 h = size * 0.5f;
    // Each face: bottom-left, top-left, top-right, bottom-right seen from outside.
    auto face = [&](Vec3 normal, Vec3 right, Vec3 up) {
        // The signed axis carries the direction, so the half size must be positive: for size (2,
        // 4, 6) and the -Z face, dot(normal, h) is -3, abs makes it 3 and c becomes (0, 0, -3).
        // Without abs this face would land at +3.
        Vec3 c = normal * glm::abs(glm::dot(normal, h));
        Vec3 r = right * glm::abs(glm::dot(right, h));
        Vec3 u = up * glm::abs(glm::dot(up, h));
        Vec3 corners[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
        addQuad(v, n, uv, idx, corners, normal);
    };
    // Seen from outside along -normal, "right" is right-handed relative to the viewer in
    // this left-handed frame: for the -Z face (seen from -Z) right is +X.
    face({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    // In each of the six calls cross(up, right) equals the normal. A changed call must keep that,
    // or winding and normal disagree.
    face({0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
    face({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    face({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    face({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    face({0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    return finish("Cube", std::move(v), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> CreatePlaneMesh(const Vec2& size, int divisions, float uvTile) {
    // At least one square avoids a division by zero below; at 256 the grid has 257 x 257 = 66049
    // vertices, too many for 16-bit indices.
    divisions = std::clamp(divisions, 1, 256);
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    const int row = divisions + 1;
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i) {
            float fx = static_cast<float>(i) / static_cast<float>(divisions);
            float fz = static_cast<float>(j) / static_cast<float>(divisions);
            Vec3 p((fx - 0.5f) * size.x, 0.0f, (fz - 0.5f) * size.y);
            v.push_back(p);
            n.push_back(kWorldUp);
            // With a tile size the uvs come from the position, so they do not start at 0: a 10 m
            // side with uvTile 2 runs from -2.5 to 2.5, five repeats.
            uv.push_back(uvTile > 0 ? Vec2(p.x, p.z) / uvTile : Vec2(fx, fz));
        }
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i) {
            auto a = static_cast<std::uint32_t>(j * row + i);  // -x -z
            auto b = a + static_cast<std::uint32_t>(row);      // -x +z
            // Seen from above (looking down -Y with +Z up the screen), a -> b -> b+1 is
            // clockwise.
            idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return finish("Plane", std::move(v), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> CreateSphereMesh(float radius, int segments, int rings) {
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
        // One column more than there are segments: the last repeats the first position with u = 1
        // instead of 0, so the closing strip does not run the texture backwards.
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            v.push_back(d * radius);
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            std::uint32_t b = a + row;  // one ring down
            // In the first ring a and a + 1 are both the top point, so the first triangle of each
            // pair has no area there and the second one closes the surface.
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return finish("Sphere", std::move(v), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> CreateCylinderMesh(float radius, float height, int segments) {
    segments = std::clamp(segments, 3, 256);
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    float h = height * 0.5f;
    for (int s = 0; s <= segments; ++s) {
        float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 d(std::cos(theta), 0, std::sin(theta));
        float u = static_cast<float>(s) / static_cast<float>(segments);
        v.push_back(d * radius + Vec3(0, -h, 0));
        n.push_back(d);
        uv.push_back({u, 0});
        v.push_back(d * radius + Vec3(0, h, 0));
        n.push_back(d);
        uv.push_back({u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        auto a = static_cast<std::uint32_t>(2 * s);
        idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    // The caps need rim vertices of their own because their normals point along Y. With 24
    // segments the side takes 50 vertices, so the bottom centre is 50, its rim 51 to 75, and the
    // top centre 76.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? h : -h;
        Vec3 normal(0, cap ? 1.0f : -1.0f, 0);
        auto centre = static_cast<std::uint32_t>(v.size());
        v.push_back({0, y, 0});
        n.push_back(normal);
        uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            v.push_back({std::cos(theta) * radius, y, std::sin(theta) * radius});
            n.push_back(normal);
            uv.push_back({0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
        }
        for (int s = 0; s < segments; ++s) {
            auto a = centre + 1 + static_cast<std::uint32_t>(s);
            // The rim runs the same way round for both caps but is seen from opposite sides, so
            // the top one swaps two indices to stay clockwise.
            if (cap)
                idx.insert(idx.end(), {centre, a + 1, a});
            else
                idx.insert(idx.end(), {centre, a, a + 1});
        }
    }
    return finish("Cylinder", std::move(v), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> CreateQuadMesh(const Vec2& size) {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    Vec3 hx(size.x * 0.5f, 0, 0), hy(0, size.y * 0.5f, 0);
    Vec3 corners[4] = {-hx - hy, -hx + hy, hx + hy, hx - hy};
    addQuad(v, n, uv, idx, corners, {0, 0, -1});
    return finish("Quad", std::move(v), std::move(n), std::move(uv), std::move(idx));
}

}  // namespace sky
