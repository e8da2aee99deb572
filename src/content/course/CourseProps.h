#pragma once
// The things that stand beside and over the road: trees, rocks, cones, barrier blocks,
// chevron and arrow boards, the finish arch, the gas station's canopy and water surfaces.
// Static props go into the course's layers (merged with everything else of their material);
// cones are loose bodies, so the course builder makes each one from the mesh given here.
#include <cstdint>
#include <vector>

#include "content/course/CourseGeometry.h"
#include "content/course/CoursePath.h"
#include "content/course/CourseTerrain.h"

namespace sky {

/// One prop, placed in the world.
struct CoursePlacement {
    PropType type = PropType::Cone;
    Vec3 position{0.0f};   ///< where it stands (its foot)
    float heading = 0.0f;  ///< degrees; a board's face looks this way
    float scale = 1.0f;
    SignDirection direction = SignDirection::Right;
    std::uint32_t seed = 0;  ///< varies the shape of trees and rocks
};

/// A footprint the scattered trees and rocks keep out of.
struct CourseFootprint {
    Vec3 centre{0.0f};
    Vec2 half{1.0f};  ///< m, across and along
    float heading = 0.0f;
};

class CourseProps {
public:
    /// Adds a static prop's triangles to the layers (not cones: see coneMesh).
    static void add(CourseGeometry& g, const CoursePlacement& p);

    /// The cone's mesh in its own frame, its foot at the origin.
    static const CourseMeshBuilder& coneMesh();
    /// Points of the convex collider of the cone's body, `margin` inside the drawn body.
    static std::vector<Vec3> coneBodyHull(float margin);
    /// Size of the cone's foot, a box from the ground up.
    static Vec3 coneFoot();

    /// The arch over the finish: two pillars beside the road and a checkered banner across.
    static void finishArch(CourseGeometry& g, const PathFrame& at, float width, float height);
    /// A canopy on four posts over the volume with a pump at each side.
    static void gasStation(CourseGeometry& g, const Vec3& floorCentre, float heading,
                           const Vec3& size);
    static void water(CourseGeometry& g, const Vec3& topCentre, float heading, const Vec2& size);
    /// A square concrete pillar standing on `foot` (the middle of its bottom) up to the
    /// plane through `planePoint` with normal `planeNormal` (the underside it holds up).
    static void pillar(CourseGeometry& g, const Vec3& foot, const Vec3& planePoint,
                       const Vec3& planeNormal, float heading, float thickness);

    /// Trees or rocks spread over the ground away from the road, out of the footprints.
    static std::vector<CoursePlacement> scatter(const CourseScatterRecord& r, PropType type,
                                                const CoursePath& path,
                                                const CourseTerrain& terrain,
                                                const std::vector<CourseFootprint>& keepOut);
};

}  // namespace sky
