#pragma once
// The sky over a course: the time of day puts the sun in its place and gives its light a
// colour (warm and low in the morning and evening, white at noon, dim and blue at night);
// the sky's colours and the fog are the level's own and go to the renderer when there is one.
#include "content/course/LevelRecords.h"

namespace sky {

class Engine;
class Light;
class Transform;

class CourseSky {
public:
    /// Degrees above the horizon of the sun at `hours`; at night the moon's, low and dim.
    static float sunElevation(float hours);
    /// The direction sunlight travels (from the sun towards the ground).
    static Vec3 sunDirection(const CourseSceneryRecord& s);

    /// Adds the sun below `parent` and sets the renderer's sky and fog. Returns the sun.
    static Light& apply(Engine& engine, const CourseSceneryRecord& s, Transform* parent);
};

}  // namespace sky
