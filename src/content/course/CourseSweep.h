#pragma once
// A cross-section swept along the path. Each row is one frame of the path with the section's
// points in world space (the same count in every row); edges between two points of the
// section become strips of quads from row to row, and closed loops of points can be capped
// where a piece ends in the open. Edges run so that their outside is to the left when the
// section is seen from behind (right across, up upwards): the deck's top from its left edge
// to its right one, then down its right side, and so on round it.
#include <vector>

#include "content/course/CourseMeshBuilder.h"
#include "content/course/CoursePath.h"

namespace sky {

class CourseSweep {
public:
    /// How texture coordinates run over an edge's strip.
    enum class Uv {
        Road,   ///< u across the road (m / tile), v along it (m / tile): the road's grid
        Wall,   ///< u along (m / tile), v along the edge (m / tile): sides and walls
        Strip,  ///< u 0 … 1 across the edge, v along (m / tile): markings, kerbs
        Bands,  ///< u along the edge (m / tile), v along the path (m / tile): striped sides
    };

    void addRow(const PathFrame& frame, std::vector<Vec3> points);
    /// A strip over edge a -> b of the section.
    void edge(int a, int b, CourseMeshBuilder& target, Uv uv, float tile);
    /// A cap over the closed, convex loop of section points (in edge order) at the open ends.
    void cap(std::vector<int> loop, CourseMeshBuilder& target, float tile);

    /// Writes the strips, and the caps at the first row (`capStart`) and the last (`capEnd`).
    void build(bool capStart, bool capEnd) const;

    int rowCount() const { return static_cast<int>(rows_.size()); }

private:
    struct Row {
        PathFrame frame;
        std::vector<Vec3> points;
    };
    struct Edge {
        int a, b;
        CourseMeshBuilder* target;
        Uv uv;
        float tile;
    };
    struct Cap {
        std::vector<int> loop;
        CourseMeshBuilder* target;
        float tile;
    };

    void buildEdge(const Edge& e) const;
    void buildCap(const Cap& c, const Row& row, bool atStart) const;

    std::vector<Row> rows_;
    std::vector<Edge> edges_;
    std::vector<Cap> caps_;
};

}  // namespace sky
