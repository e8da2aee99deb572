/*
 * Builds the triangles of a cross-section swept through a series of path frames. Rows, edges and
 * caps are only recorded at first, and build then writes them into the mesh builders named by each
 * edge or cap. Edges and caps hold indices into every row's points, so all rows must list the
 * section's points in the same order.
 */
#include "content/course/CourseSweep.h"

namespace sky {

void CourseSweep::addRow(const PathFrame& frame, std::vector<Vec3> points) {
    rows_.push_back({frame, std::move(points)});
}

// Only the target's address is kept, so the builder must stay alive and in place until build has
// run.
void CourseSweep::edge(int a, int b, CourseMeshBuilder& target, Uv uv, float tile) {
    edges_.push_back({a, b, &target, uv, tile});
}

void CourseSweep::cap(std::vector<int> loop, CourseMeshBuilder& target, float tile) {
    caps_.push_back({std::move(loop), &target, tile});
}

void CourseSweep::build(bool capStart, bool capEnd) const {
    // A single row has nothing to span, so neither strips nor caps are written.
    if (rows_.size() < 2) return;
    for (const Edge& e : edges_) buildEdge(e);
    for (const Cap& c : caps_) {
        if (capStart) buildCap(c, rows_.front(), true);
        if (capEnd) buildCap(c, rows_.back(), false);
    }
}

void CourseSweep::buildEdge(const Edge& e) const {
    CourseMeshBuilder& m = *e.target;
    std::uint32_t prevA = 0, prevB = 0;
    Vec3 prevOut(0.0f);
    bool havePrev = false;
    for (const Row& r : rows_) {
        const Vec3 A = r.points[static_cast<std::size_t>(e.a)];
        const Vec3 B = r.points[static_cast<std::size_t>(e.b)];
        const Vec3 E = B - A;
        const float len = glm::length(E);
        // An edge that shrinks to a point has no direction to take a normal from. The strip breaks
        // here and starts afresh at the next row with a usable edge.
        if (len < 1e-5f) {
            havePrev = false;
            continue;
        }
        const PathFrame& f = r.frame;
        // Seen from behind, the outside of an edge lies to its left.
        const float ex = glm::dot(E, f.right), ey = glm::dot(E, f.up);
        // The edge turned a quarter to the left in the frame's plane: one running right gives up,
        // one running down gives right.
        const Vec3 out = glm::normalize(f.right * (-ey) + f.up * ex);
        Vec2 ta, tb;
        switch (e.uv) {
            case Uv::Road:
                ta = Vec2(glm::dot(A - f.centre, f.right), f.distance) / e.tile;
                tb = Vec2(glm::dot(B - f.centre, f.right), f.distance) / e.tile;
                break;
            case Uv::Wall: {
                const Vec3 dir = E / len;
                // v is measured from the path's centre along the edge's own direction, not from
                // point a, so moving an end of the edge does not shift the pattern.
                ta = Vec2(f.distance, glm::dot(A - f.centre, dir)) / e.tile;
                tb = Vec2(f.distance, glm::dot(B - f.centre, dir)) / e.tile;
                break;
            }
            case Uv::Bands: {
                const Vec3 dir = E / len;
                ta = Vec2(glm::dot(A - f.centre, dir), f.distance) / e.tile;
                tb = Vec2(glm::dot(B - f.centre, dir), f.distance) / e.tile;
                break;
            }
            case Uv::Strip:
                ta = Vec2(0.0f, f.distance / e.tile);
                tb = Vec2(1.0f, f.distance / e.tile);
                break;
        }
        const std::uint32_t ia = m.add(A, out, ta);
        const std::uint32_t ib = m.add(B, out, tb);
        if (havePrev) m.quad(prevA, prevB, ib, ia, glm::normalize(prevOut + out));
        prevA = ia;
        prevB = ib;
        prevOut = out;
        havePrev = true;
    }
}

void CourseSweep::buildCap(const Cap& c, const Row& row, bool atStart) const {
    if (c.loop.size() < 3) return;
    CourseMeshBuilder& m = *c.target;
    const PathFrame& f = row.frame;
    const Vec3 out = atStart ? -f.forward : f.forward;
    std::vector<std::uint32_t> idx;
    idx.reserve(c.loop.size());
    for (int i : c.loop) {
        const Vec3 p = row.points[static_cast<std::size_t>(i)];
        const Vec2 t(glm::dot(p - f.centre, f.right) / c.tile,
                     glm::dot(p - f.centre, f.up) / c.tile);
        idx.push_back(m.add(p, out, t));
    }
    // A fan around the loop's first point, which fills the outline properly only if it is convex;
    // five points give three triangles.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) m.triangle(idx[0], idx[i], idx[i + 1], out);
}

}  // namespace sky
