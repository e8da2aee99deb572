#include "CourseFixture.h"

#include <gtest/gtest.h>

#include "content/course/LevelFile.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky::test {

std::string levelText(const std::string& pieces, const std::string& extra) {
    return R"({"version": 1, "name": "test", "pieces": )" + pieces +
           R"(, "scenery": {"ground": {"height": -5, "hills": 0}, "trees": {"count": 0},
              "rocks": {"count": 0}})" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

CourseRig::CourseRig(const std::string& text, const CourseBuildOptions& options) {
    engine.addSystem<PhysicsWorld>();
    LevelRecord level;
    if (!LevelFile::parse(text, "test.json", level, errors, &warnings)) return;
    CourseBuildOptions quiet = options;
    quiet.log = false;
    built = buildCourse(engine, level, "test.json", quiet, &course, &errors);
    warnings.insert(warnings.end(), course.warnings.begin(), course.warnings.end());
}

void CourseRig::frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(0.02f);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace sky::test
