#pragma once
// Triangle meshes: vertex positions with optional per-vertex normals, colours and texture
// coordinates, and one or more sub-meshes (index lists drawn with one material each).
//
// Front faces wind clockwise as seen from the front (this game's left-handed convention), so
// recalculateNormals() takes cross(b - a, c - a) as a triangle's outward normal.
//
// Meshes are edited freely on the CPU; every setter bumps a version and the renderer
// re-uploads a changed mesh before drawing it. Mark meshes that change often as dynamic so
// the GPU copy is kept in memory suited to frequent updates; a dynamic mesh changed only
// through editPart() since its last upload has just the changed span sent again.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/GpuResource.h"

namespace sky {

/// Axis-aligned box.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  ///< half sizes

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) {
        return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    void encapsulate(const Vec3& p);
    bool contains(const Vec3& p) const;
    /// The box around this one after `m` (exact for the box's corners).
    Bounds transformed(const Mat4& m) const;
};

/// A span of entries [first, end) of one list, grown by the entries it is told of.
struct MeshSpan {
    std::size_t first = 0;
    std::size_t end = 0;

    bool empty() const { return end <= first; }
    void add(std::size_t i) {
        if (empty()) {
            first = i;
            end = i + 1;
            return;
        }
        if (i < first) first = i;
        if (i + 1 > end) end = i + 1;
    }
};

/// What editPart() calls have changed since the GPU copy last took them: the vertices and,
/// per sub-mesh, the indices between the lowest and highest entries written.
struct MeshPartChange {
    unsigned fromVersion = 0;  ///< the mesh's version before the first of them; 0 = none
    MeshSpan vertices;
    std::vector<MeshSpan> indices;  ///< per sub-mesh
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}

    std::string name;

    // ---- Vertex data. Optional channels are empty or exactly one entry per vertex; any
    // other length is reported once and the channel is drawn with its default (normal up,
    // white, uv 0).
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    void setVertices(std::vector<Vec3> v);
    void setNormals(std::vector<Vec3> n);
    void setColors(std::vector<Color> c);
    void setUv(std::vector<Vec2> uv);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // ---- Sub-meshes: triangle index lists.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Grows with empty lists or drops the last ones.
    void setSubMeshCount(int count);
    /// Sets one sub-mesh's triangles (3 indices each), growing the sub-mesh list as needed.
    /// Lists whose length is not a multiple of 3, or that name a vertex the mesh lacks, are
    /// kept but not drawn (reported once) until fixed.
    void setTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    const std::vector<std::uint32_t>& triangles(int subMesh = 0) const;
    /// All sub-meshes' triangles, concatenated.
    std::vector<std::uint32_t> allTriangles() const;
    /// Whether a sub-mesh can be drawn (indices in range, whole triangles).
    bool subMeshValid(int subMesh) const;
    int triangleCount(int subMesh) const;

    /// Empties everything.
    void clear();

    // ---- Derived data.
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }
    /// Bounds of the vertices (empty mesh: a zero box at the origin).
    void recalculateBounds();
    /// Smooth normals from the triangles of every valid sub-mesh, weighted by triangle area;
    /// vertices no triangle uses get (0, 1, 0).
    void recalculateNormals();

    /// Writes into the vertex channels and one sub-mesh's indices in place, without the
    /// copies the setters make: for big dynamic meshes of which only a few entries change per
    /// frame (skid-mark trails). `f(vertices, normals, colours, uv, indices)` may change any
    /// of them; the sub-mesh is made when missing and its indices are checked again before
    /// the next draw, as after setTriangles().
    template <class F>
    void edit(int subMesh, F&& f) {
        if (subMesh < 0) return;
        if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
        SubMesh& s = subMeshes_[static_cast<std::size_t>(subMesh)];
        const std::size_t count = vertices_.size();
        f(vertices_, normals_, colors_, uv_, s.indices);
        if (vertices_.size() != count) ++vertexCountVersion_;
        s.checkedVersion = 0;
        changed();
    }

    /// Like edit(), for a change to a known part of a big mesh: `f(vertices, normals,
    /// colours, uv, indices, part)` tells `part` every vertex and index it writes
    /// (`part.vertex(i)`, `part.index(k)`), and the renderer then sends only the span between
    /// the lowest and highest entries told since its copy was last brought up to date,
    /// instead of the whole mesh. The list lengths must stay; a call that changes one counts
    /// as a change of the whole mesh.
    class Part {
    public:
        void vertex(std::size_t i) { change_.vertices.add(i); }
        void index(std::size_t k) { span_->add(k); }

    private:
        friend class Mesh;
        Part(MeshPartChange& change, MeshSpan& span) : change_(change), span_(&span) {}
        MeshPartChange& change_;
        MeshSpan* span_;
    };
    template <class F>
    void editPart(int subMesh, F&& f) {
        if (subMesh < 0) return;
        if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
        SubMesh& s = subMeshes_[static_cast<std::size_t>(subMesh)];
        const std::size_t sizes[5] = {vertices_.size(), normals_.size(), colors_.size(), uv_.size(),
                                      s.indices.size()};
        if (part_.fromVersion == 0) part_.fromVersion = version_;
        part_.indices.resize(subMeshes_.size());
        MeshSpan& indexSpan = part_.indices[static_cast<std::size_t>(subMesh)];
        Part part(part_, indexSpan);
        f(vertices_, normals_, colors_, uv_, s.indices, part);
        const std::size_t after[5] = {vertices_.size(), normals_.size(), colors_.size(), uv_.size(),
                                      s.indices.size()};
        if (!std::equal(sizes, sizes + 5, after)) {
            if (vertices_.size() != sizes[0]) ++vertexCountVersion_;
            s.checkedVersion = 0;
            changed();
            return;
        }
        recheckPart(s, indexSpan);
        ++version_;
    }
    /// The changes editPart() made since the last takePartChange().
    const MeshPartChange& partChange() const { return part_; }
    /// Called by the renderer once its copy is up to date.
    void takePartChange() const { part_ = MeshPartChange{}; }

    /// Frequent changes expected (skid marks, dents, text, particles).
    void markDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    /// Bumped by every change; the renderer compares it with its uploaded copy.
    unsigned version() const { return version_; }
    const GpuSlot& gpu() const { return gpu_; }

private:
    struct SubMesh;
    void changed() {
        ++version_;
        part_ = MeshPartChange{};
    }
    void validate(int subMesh) const;
    /// After a part edit of `s`: a sub-mesh found whole before stays so when the indices in
    /// `span` are in range (checked on those alone, not the whole list); otherwise it is
    /// checked again in full before the next draw.
    void recheckPart(SubMesh& s, const MeshSpan& span);

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Color> colors_;
    std::vector<Vec2> uv_;
    struct SubMesh {
        std::vector<std::uint32_t> indices;
        mutable unsigned checkedVersion = 0;  // vertex-count version the check ran against
        mutable bool valid = true;
        mutable bool reported = false;
    };
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    mutable MeshPartChange part_;
    unsigned version_ = 1;
    unsigned vertexCountVersion_ = 1;  // bumps when the vertex count changes
    bool dynamic_ = false;
    GpuSlot gpu_;
};

}  // namespace sky
