/*
 * Gathers vertices in four parallel arrays and triangles as indices into them. add() returns the
 * index that triangle() and quad() take, box() is built from add() and quad(), and append() merges
 * a finished builder into this one. makeMesh() hands the arrays to a new Mesh and leaves the
 * builder as it was.
 */
#include "content/course/CourseMeshBuilder.h"

#include "platform/render/Mesh.h"

namespace sky {

// Pushes to all four arrays at once so that one index addresses them all; the first call on an
// empty builder returns 0.
std::uint32_t CourseMeshBuilder::add(const Vec3& p, const Vec3& n, const Vec2& t, const Color& c) {
    vertices.push_back(p);
    normals.push_back(n);
    uv.push_back(t);
    colors.push_back(c);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void CourseMeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                 const Vec3& outward) {
    // Front faces wind so that cross(b - a, c - a) points out of them.
    const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // A zero dot product, as from a triangle without area, keeps the order given.
    if (glm::dot(n, outward) >= 0.0f)
        indices.insert(indices.end(), {a, b, c});
    else
        indices.insert(indices.end(), {a, c, b});
}

void CourseMeshBuilder::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             const Vec3& outward) {
    // Splits along the a-c diagonal, so the corners must run round the edge; a crossed order would
    // make the triangles overlap.
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
}

void CourseMeshBuilder::box(const Vec3& centre, const Vec3& size, const Quat& rotation,
                            const Color& c, float tile) {
    const Vec3 h = size * 0.5f;
    // Each face: its normal axis and the two axes across it.
    const Vec3 axes[3] = {kWorldRight, kWorldUp, kWorldForward};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3];
            // The dot product with an absolute unit axis picks the half size along it, whatever
            // the sign of n. A size of (2, 4, 6) gives hn 1, hu 2 and hv 3 for the right-hand
            // axis.
            const float hu = glm::dot(glm::abs(u), h), hv = glm::dot(glm::abs(v), h);
            const float hn = glm::dot(glm::abs(n), h);
            const Vec3 worldN = rotation * n;
            std::uint32_t idx[4];
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                const Vec3 local = n * hn + u * (hu * su[k]) + v * (hv * sv[k]);
                // Measured from the middle of the face: a 4 m edge with a tile of 2 runs from -1
                // to 1. A tile of zero would divide by zero.
                const Vec2 t(hu * su[k] / tile, hv * sv[k] / tile);
                // Each face gets four vertices of its own, 24 for the box, because corners shared
                // between faces could not keep flat normals.
                idx[k] = add(centre + rotation * local, worldN, t, c);
            }
            quad(idx[0], idx[1], idx[2], idx[3], worldN);
        }
}

void CourseMeshBuilder::append(const CourseMeshBuilder& other, const Mat4& transform) {
    // Taken before anything is pushed, since it is the offset for the appended indices: with 24
    // vertices present, the other builder's index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling. It
    // needs an invertible transform, so no axis may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (std::size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(Vec3(transform * Vec4(other.vertices[i], 1.0f)));
        normals.push_back(glm::normalize(normalMatrix * other.normals[i]));
        uv.push_back(other.uv[i]);
        colors.push_back(other.colors[i]);
    }
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
    // A mirroring transform turns faces inside out; wind them back.
    if (glm::determinant(glm::mat3(transform)) < 0.0f)
        for (std::size_t i = indices.size() - other.indices.size(); i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
}

std::shared_ptr<Mesh> CourseMeshBuilder::makeMesh(const std::string& name) const {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(vertices);
    mesh->setNormals(normals);
    mesh->setUv(uv);
    mesh->setColors(colors);
    mesh->setTriangles(indices);
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace sky
