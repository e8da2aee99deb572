/*
 * Holds vertex data and per-sub-mesh index lists, and derives bounds and normals from them.
 * Setters take over whole arrays and call changed(). Indices are not checked when they are set:
 * subMeshValid checks them on demand and caches the verdict against a version that moves with the
 * vertex count. Normals are built only from sub-meshes that pass this check.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace sky {

// Both corners are taken before the box is overwritten. A box from -1 to 1 on each axis that takes
// in (3, 0, 0) ends up with centre (1, 0, 0) and extents (2, 1, 1).
void Bounds::encapsulate(const Vec3& p) {
    Vec3 lo = glm::min(min(), p);
    Vec3 hi = glm::max(max(), p);
    *this = fromMinMax(lo, hi);
}

bool Bounds::contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Gives an axis-aligned box around the transformed box. Absolute matrix entries add up the
// farthest reach on each axis: a quarter turn about Z makes extents (2, 1, 0) into (1, 2, 0). The
// w of the result is dropped, so the matrix must be affine.
Bounds Bounds::transformed(const Mat4& m) const {
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e{0.0f};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::fabs(m[j][i]) * extents[j];
    return Bounds{c, e};
}

void Mesh::setVertices(std::vector<Vec3> v) {
    // Compared before the move. Index validity depends only on the number of vertices, so moving
    // them about keeps the cached checks.
    if (v.size() != vertices_.size()) ++vertexCountVersion_;
    vertices_ = std::move(v);
    changed();
}

void Mesh::setNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    changed();
}

void Mesh::setColors(std::vector<Color> c) {
    colors_ = std::move(c);
    changed();
}

void Mesh::setUv(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    changed();
}

void Mesh::setSubMeshCount(int count) {
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
    changed();
}

void Mesh::setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) {
        Log::error("Mesh " + name + ": sub-mesh " + std::to_string(subMesh) + " does not exist");
        return;
    }
    // Sub-meshes skipped over are created empty: setting number 2 on a mesh with none makes three.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    SubMesh& s = subMeshes_[static_cast<std::size_t>(subMesh)];
    s.indices = std::move(indices);
    // Version 0 marks the new indices as unchecked, and clearing reported lets a fault in them be
    // logged once.
    s.checkedVersion = 0;
    s.reported = false;
    changed();
}

const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
    // Shared, so a reference can be returned for a sub-mesh that does not exist.
    static const std::vector<std::uint32_t> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return subMeshes_[static_cast<std::size_t>(subMesh)].indices;
}

std::vector<std::uint32_t> Mesh::allTriangles() const {
    std::vector<std::uint32_t> out;
    for (const SubMesh& s : subMeshes_) out.insert(out.end(), s.indices.begin(), s.indices.end());
    return out;
}

// The caller must have checked the range of subMesh. The verdict is reused until the vertex count
// or the indices change, and an invalid list is logged once, not on each query.
void Mesh::validate(int subMesh) const {
    const SubMesh& s = subMeshes_[static_cast<std::size_t>(subMesh)];
    if (s.checkedVersion == vertexCountVersion_) return;
    s.checkedVersion = vertexCountVersion_;
    const auto n = static_cast<std::uint32_t>(vertices_.size());
    // Staying at the list's size means no bad index was found, so an empty list is valid.
    std::size_t bad = s.indices.size();
    for (std::size_t i = 0; i < s.indices.size(); ++i)
        if (s.indices[i] >= n) {
            bad = i;
            break;
        }
    s.valid = s.indices.size() % 3 == 0 && bad == s.indices.size();
    if (!s.valid && !s.reported) {
        s.reported = true;
        if (s.indices.size() % 3 != 0)
            Log::error("Mesh " + name + ": sub-mesh " + std::to_string(subMesh) + " has " +
                       std::to_string(s.indices.size()) +
                       " indices, not whole triangles; it is not drawn");
        else
            Log::error("Mesh " + name + ": sub-mesh " + std::to_string(subMesh) + " index " +
                       std::to_string(s.indices[bad]) + " at position " + std::to_string(bad) +
                       " is past the " + std::to_string(n) + " vertices; it is not drawn");
    }
}

// Checks just the changed span, which is enough only if the whole list was valid for the current
// vertex count. Otherwise the edit may have cured the fault, so the list is marked for a full
// check by validate.
void Mesh::recheckPart(SubMesh& s, const MeshSpan& span) {
    if (s.checkedVersion != vertexCountVersion_ || !s.valid) {
        s.checkedVersion = 0;
        return;
    }
    const auto n = static_cast<std::uint32_t>(vertices_.size());
    const std::size_t end = std::min(span.end, s.indices.size());
    for (std::size_t k = span.first; k < end; ++k)
        if (s.indices[k] >= n) {
            s.checkedVersion = 0;
            return;
        }
}

bool Mesh::subMeshValid(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return false;
    validate(subMesh);
    return subMeshes_[static_cast<std::size_t>(subMesh)].valid;
}

int Mesh::triangleCount(int subMesh) const {
    return static_cast<int>(triangles(subMesh).size() / 3);
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    subMeshes_.clear();
    bounds_ = Bounds{};
    ++vertexCountVersion_;
    changed();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Seeded from a vertex, not zero, so a mesh far from the origin does not get a box stretching
    // back to it.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.0f));
    for (int s = 0; s < subMeshCount(); ++s) {
        // Indices of an invalid sub-mesh could run past both vertices_ and n.
        if (!subMeshValid(s)) continue;
        const auto& idx = subMeshes_[static_cast<std::size_t>(s)].indices;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec3& a = vertices_[idx[i]];
            const Vec3& b = vertices_[idx[i + 1]];
            const Vec3& c = vertices_[idx[i + 2]];
            // Left unnormalised so larger triangles weigh more in the sum. Corners (0,0,0),
            // (1,0,0), (0,1,0) give (0,0,1); swapping two of them flips the sign.
            Vec3 face = glm::cross(b - a, c - a);  // length = twice the area
            n[idx[i]] += face;
            n[idx[i + 1]] += face;
            n[idx[i + 2]] += face;
        }
    }
    for (Vec3& v : n) {
        float len = glm::length(v);
        // Vertices that no triangle uses, or whose faces cancel out, have no direction to
        // normalise and point up instead.
        v = len > 1e-20f && std::isfinite(len) ? v / len : kWorldUp;
    }
    normals_ = std::move(n);
    changed();
}

}  // namespace sky
