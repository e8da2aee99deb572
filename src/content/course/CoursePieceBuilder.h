#pragma once
// Turns the pieces of a course into geometry: the deck of every road piece (its surface in
// the piece's ground, its sides and underside in concrete or wood), ramps and kickers as
// solid wedges, bridges with their rails, planks on their beams, tunnels, bumps, the
// markings and kerbs drawn over the road, barriers along its edges and pillars under raised
// decks. What it finds along the way for others to build (the pits under gaps, the signs
// before bends and ramps) it hands back as lists.
#include <vector>

#include "content/course/CourseGeometry.h"
#include "content/course/CoursePath.h"
#include "content/course/CourseProps.h"
#include "content/course/CourseTerrain.h"

namespace sky {

/// A box volume the kit adds by itself.
struct CoursePit {
    Vec3 centre{0.0f};
    Vec3 size{1.0f};  ///< across, up, along
    float heading = 0.0f;
};

class CoursePieceBuilder {
public:
    CoursePieceBuilder(const LevelRecord& level, const CoursePath& path,
                       const CourseTerrain& terrain, CourseGeometry& geometry);

    /// Builds every piece.
    void build();

    const std::vector<CoursePit>& pits() const { return pits_; }
    const std::vector<CoursePlacement>& signs() const { return signs_; }

    /// m above the road the markings and kerbs are drawn, so they never sink into it.
    static constexpr float kDecalLift = 0.004f;

private:
    void roadPiece(const PathPiece& p);
    void rampPiece(const PathPiece& p);
    void bridgePiece(const PathPiece& p);
    void planksPiece(const PathPiece& p);
    void gapPiece(const PathPiece& p);

    /// A slab `width` wide centred `offset` across the row, `thickness` deep, its top in
    /// `top` (split along the lines `breaks` across), its sides and underside in `sides`.
    /// `flatBottom` (not NaN): the underside level at that height instead of following the
    /// top.
    void slab(const PathPiece& p, const std::vector<float>& rows, float offset, float width,
              float thickness, CourseGeometry::Layer top, CourseGeometry::Layer sides,
              bool capStart, bool capEnd, float flatBottom, const std::vector<float>& breaks = {});
    /// Whether a piece carries painted lines, kerbs; where their edges lie across it.
    bool marked(const PathPiece& p) const;
    bool kerbed(const PathPiece& p) const;
    std::vector<float> decalEdges(const PathPiece& p) const;
    void markings(const PathPiece& p, const std::vector<float>& rows);
    void kerbs(const PathPiece& p, const std::vector<float>& rows);
    void barriers(const PathPiece& p, const std::vector<float>& rows);
    void tunnelShell(const PathPiece& p, const std::vector<float>& rows);
    void lipStripe(const PathPiece& p);
    /// Pillars from the ground up to the underside `depth` below the surface, the first
    /// `first` metres in and then every `step`, where the underside is well above the ground.
    void pillars(const PathPiece& p, float depth, float first, float step);
    void autoSigns(const PathPiece& p);

    /// Where a sign beside the road stands: off the road on the ground when the ground is
    /// close below the road there, else on the deck's edge.
    Vec3 signSpot(float s, float side, float halfWidth) const;

    const LevelRecord& level_;
    const CoursePath& path_;
    const CourseTerrain& terrain_;
    CourseGeometry& geometry_;
    std::vector<CoursePit> pits_;
    std::vector<CoursePlacement> signs_;
};

}  // namespace sky
