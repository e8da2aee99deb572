#pragma once
// The ground around the course: a plain at the scenery's height with hills rising away from
// the road, kept level beside it (so a car that runs wide drives onto the ground kind of the
// scenery, not into a hillside) and never above the road's surface near it, lowered into a
// basin under every water zone. It is a height function first, so the props and signs can
// stand on it before its mesh is made.
#include <vector>

#include "content/course/CourseGeometry.h"
#include "content/course/CoursePath.h"

namespace sky {

class CourseTerrain {
public:
    /// A water surface the ground dips under: centre of its top, half sizes across and along,
    /// heading in degrees.
    struct Basin {
        Vec3 top{0.0f};
        Vec2 half{1.0f};
        float heading = 0.0f;
    };

    CourseTerrain(const CourseGroundRecord& ground, const CoursePath& path,
                  std::vector<Basin> basins);

    bool enabled() const { return ground_.enabled; }
    const CourseGroundRecord& record() const { return ground_; }
    /// The square the ground covers (x and z of its corners).
    Vec2 minCorner() const { return min_; }
    Vec2 maxCorner() const { return max_; }
    bool covers(float x, float z) const;

    /// Height of the ground at (x, z); without ground, far below anything built.
    float height(float x, float z) const;

    /// The nearest sample of the road's centre line within `radius` of (x, z): its distance
    /// (horizontal), the road surface's height there and the road's half width.
    struct Nearest {
        bool found = false;
        float distance = 0.0f;
        float surface = 0.0f;
        float halfWidth = 0.0f;
    };
    Nearest nearestRoad(float x, float z, float radius) const;

    /// Writes the ground's mesh into the terrain layer.
    void build(CourseGeometry& geometry) const;

private:
    struct Sample {
        Vec2 xz;
        float surface;
        float halfWidth;
    };
    /// The samples in one cell of the grid laid over the road (empty outside it).
    const std::vector<int>* cell(int cx, int cz) const;

    CourseGroundRecord ground_;
    std::vector<Basin> basins_;
    std::vector<Sample> samples_;
    std::vector<std::vector<int>> cells_;  ///< row by row from (cellX0_, cellZ0_)
    int cellX0_ = 0, cellZ0_ = 0, cellsX_ = 0, cellsZ_ = 0;
    float cellSize_ = 16.0f;
    float widest_ = 4.0f;  ///< largest half width of the road
    Vec2 min_{0.0f}, max_{0.0f};
};

}  // namespace sky
