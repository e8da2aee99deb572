#pragma once
// A collider made from triangles in the object's local space: either their convex hull
// (which can move with a body) or the triangles themselves (static ground only).
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace sky {

class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    /// Vertices and three indices per triangle. Indices outside the vertex list make the
    /// collider build no shape (an error names the object).
    void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    bool convex() const { return convex_; }
    void setConvex(bool c);

protected:
    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) override;
    bool canBeDynamic() const override { return convex_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<float> packed_;  // vertices as Bullet reads them, kept alive with the shape
    std::vector<int> packedIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    bool convex_ = false;
};

}  // namespace sky
