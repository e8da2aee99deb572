// Level files: the course kit's reader, and a level that reads is built into a scene of its
// own. A designer's file may hold any number in any field; the kit either builds a course
// within its limits or says why it cannot, leaving nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "content/course/CourseBuilder.h"
#include "content/course/LevelFile.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    sky::registerAllComponentsOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sky::LevelRecord level;
    std::vector<std::string> errors, warnings;
    if (!sky::LevelFile::parse(text, "fuzz.json", level, errors, &warnings)) {
        sky::fuzz::require(!errors.empty(), "a refused level says why");
        for (const std::string& e : errors)
            sky::fuzz::require(e.rfind("fuzz.json: ", 0) == 0, "every error names the file");
        return 0;
    }
    sky::fuzz::require(errors.empty(), "a level that reads has no errors");

    sky::Engine engine;
    engine.addSystem<sky::PhysicsWorld>();
    sky::CourseBuildOptions options;
    options.log = false;
    sky::CourseBuild course;
    std::vector<std::string> buildErrors;
    if (sky::buildCourse(engine, level, "fuzz.json", options, &course, &buildErrors)) {
        sky::fuzz::require(course.root != nullptr, "a built course has its root");
        sky::fuzz::require(course.length > 0 && course.length <= sky::LevelFile::kMaxLength,
                           "a built course's length is within the limit");
        engine.runFrame(0.02f);  // the first step of its physics and its moving parts
    } else {
        sky::fuzz::require(!buildErrors.empty(), "a course that cannot be built says why");
        sky::fuzz::require(course.root == nullptr && engine.rootObjects().empty(),
                           "a course that cannot be built leaves nothing behind");
    }
    return 0;
}
