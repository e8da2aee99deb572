/*
 * Turns vertices and indices into a Bullet shape, either a convex hull or a triangle mesh; data
 * that fails the checks is logged and yields null. The setters only mark the shape stale, and
 * createShape does the work later. The hull copies its points, whereas the triangle mesh keeps
 * reading this object's packed arrays.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sky {

MeshCollider::MeshCollider() = default;
// Defined here because the header only forward-declares btTriangleIndexVertexArray, which
// unique_ptr must see whole to delete.
MeshCollider::~MeshCollider() = default;

// Leaves the packed arrays alone, as a mesh shape already built still reads them.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    markShapeDirty();
}

void MeshCollider::setConvex(bool c) {
    if (c == convex_) return;
    convex_ = c;
    markShapeDirty();
}

std::unique_ptr<btCollisionShape> MeshCollider::createShape(const Vec3& scale) {
    const std::string& who = gameObject().name();
    for (const Vec3& v : vertices_)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Log::error("Mesh collider on '" + who + "': a vertex is not a finite number");
            return nullptr;
        }
    if (convex_) {
        if (vertices_.size() < 4) {
            Log::error("Mesh collider on '" + who + "': a convex hull needs at least 4 vertices");
            return nullptr;
        }
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounds update, done once below instead of per point.
        for (const Vec3& v : vertices_) hull->addPoint(btVector3(v.x, v.y, v.z), false);
        hull->setLocalScaling(
            btVector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)));
        hull->recalcLocalAabb();
        // Drops points that are not corners of the hull.
        hull->optimizeConvexHull();
        return hull;
    }
    if (indices_.empty() || indices_.size() % 3 != 0) {
        Log::error("Mesh collider on '" + who +
                   "': the index list needs three indices per "
                   "triangle (it has " +
                   std::to_string(indices_.size()) + ")");
        return nullptr;
    }
    // With 4 vertices, index 3 is the last one accepted.
    for (std::size_t i = 0; i < indices_.size(); ++i)
        if (indices_[i] >= vertices_.size()) {
            Log::error("Mesh collider on '" + who + "': index " + std::to_string(i) + " is " +
                       std::to_string(indices_[i]) + ", past the " +
                       std::to_string(vertices_.size()) + " vertices");
            return nullptr;
        }
    // Scale is baked into the copy, so the mesh shape needs no local scaling.
    packed_.clear();
    packed_.reserve(vertices_.size() * 3);
    for (const Vec3& v : vertices_) {
        packed_.push_back(v.x * scale.x);
        packed_.push_back(v.y * scale.y);
        packed_.push_back(v.z * scale.z);
    }
    packedIndices_.assign(indices_.begin(), indices_.end());
    // Bullet stores these pointers without copying, so both arrays must stay unchanged while the
    // shape is in use.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(packedIndices_.size() / 3), packedIndices_.data(), 3 * sizeof(int),
        static_cast<int>(vertices_.size()), packed_.data(), 3 * sizeof(float));
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true, true);
    return mesh;
}

}  // namespace sky
