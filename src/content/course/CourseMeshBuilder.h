#pragma once
// Geometry gathered for one drawn group of the course (one material, one draw call): every
// piece and prop of that group adds its triangles here, in world space. The mesh that is drawn
// and the triangle collider are made from the very same vertices and indices, so what the
// car touches is exactly what the player sees.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class Mesh;

class CourseMeshBuilder {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;

    bool empty() const { return indices.empty(); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    std::uint32_t add(const Vec3& p, const Vec3& n, const Vec2& t, const Color& c = Color(1.0f));
    /// A triangle whose front faces `outward` (the winding is chosen to fit).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);
    /// A quad a-b-c-d (in order round its edge) as two triangles facing `outward`.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
              const Vec3& outward);
    /// A flat box of `size` (full edges) at `centre` turned by `rotation`, one colour,
    /// texture coordinates in metres / `tile` on every face.
    void box(const Vec3& centre, const Vec3& size, const Quat& rotation, const Color& c,
             float tile = 1.0f);
    /// Another builder's geometry moved by `transform`.
    void append(const CourseMeshBuilder& other, const Mat4& transform);

    /// The drawable mesh (one sub-mesh) with bounds and every channel filled.
    std::shared_ptr<Mesh> makeMesh(const std::string& name) const;
};

}  // namespace sky
