#pragma once
// Small courses for the kit's tests, written as level text the way a designer writes them,
// and the helpers that build and inspect them headless.
#include <string>
#include <vector>

#include "content/course/CourseBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"

namespace sky::test {

/// A level around `pieces` (a JSON array text) with everything else at its defaults but a
/// flat ground 5 m below the road and no scattered scenery, so what a test looks at is the
/// pieces alone. `extra` is more top-level members ("\"props\": [...]"), without a comma.
std::string levelText(const std::string& pieces, const std::string& extra = "");

/// An engine with a physics world and a course built from level text; the build's messages
/// are kept.
class CourseRig {
public:
    explicit CourseRig(const std::string& text, const CourseBuildOptions& options = {});

    Engine engine;
    CourseBuild course;
    bool built = false;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    /// One physics step's worth of frame.
    void frames(int n);
};

/// The draw calls the renderers at or below `root` took in the last rendered frame: one per
/// sub-mesh with triangles and a material, of each renderer the camera drew.
int drawCallsBelow(const Engine& engine, const Transform& root);

/// Every message in one string, for a failure's explanation.
std::string joined(const std::vector<std::string>& lines);

}  // namespace sky::test
