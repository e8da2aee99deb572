#pragma once
// The scene "course-preview": a level file built with the game's car at its start, a scene
// controller that hands the car to the player, and a fixed camera behind the start looking
// down the course. A designer checks a course in it; the offscreen pictures of the courses
// are taken from its camera.
#include <string>
#include <vector>

#include "content/course/CourseBuilder.h"

namespace sky {

class Camera;
class Engine;
class RavoSceneController;
class RavoVehicleController;

inline constexpr const char* kCoursePreviewSceneName = "course-preview";

struct CoursePreviewScene {
    CourseBuild course;
    RavoVehicleController* car = nullptr;
    RavoSceneController* controller = nullptr;
    Camera* camera = nullptr;
};

/// Builds the preview of `levelFile` into the engine's scene. False (every reason in `errors`
/// and the log) when the course or the car cannot be built; nothing is left behind then.
bool buildCoursePreview(Engine& engine, const std::string& levelFile, CoursePreviewScene* out,
                        std::vector<std::string>* errors = nullptr);

/// Registers "course-preview" (no build index) showing `levelFile`; the file is read each time
/// the scene loads, so an edit shows on the next load.
void registerCoursePreview(Engine& engine, std::string levelFile);

}  // namespace sky
