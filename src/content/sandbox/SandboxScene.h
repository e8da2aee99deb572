#pragma once
// The drivable sandbox ("sandbox"): the shared test course with the car on it, drawn, with a
// sun and a sky, seen through the car's own cameras, the level's scene controller driving the
// car from the keyboard, a gamepad or the touch controls; the game's car is heard through its
// own sounds. The same scene serves a person trying the car, the screenshot tests, the frame
// benchmark and the determinism check.
//
// "TestCourse" is the same course, car and controller, seen and heard the same way, for a
// designer's runs from a drive file or the autopilot; it has no stand-in car when the game's
// car cannot be built. Both take the command line's car options (drive, telemetry, car file,
// autopilot).
#include <functional>

#include "content/TestCourse.h"
#include "content/sandbox/SandboxDriver.h"
#include "platform/core/MathUtil.h"
#include "scene/DriveScene.h"

namespace sky {

class Camera;
class Engine;
class GameObject;
class Light;
class RavoSceneController;
class RavoVehicleController;
class Rigidbody;
class SandboxCarVisual;
class SandboxPlainCar;
class SandboxPlainCarCamera;

/// Where the car starts.
struct SandboxStart {
    Vec3 position{0.0f, 1.0f, 0.0f};
    float headingDegrees = 0;  ///< about +Y, 0 = +Z
};

struct SandboxSceneOptions {
    /// Builds the ground the car drives on and says where the car starts; false when it
    /// could not (the reason is logged). Empty: the shared test course. A course of the
    /// caller's carries the plain car; the game's car comes with the shared course.
    std::function<bool(Engine&, SandboxStart&)> course;
    /// The plain car even on the shared test course.
    bool plainCar = false;
    /// Replaces the devices as the driver's source (tests, the determinism check): the
    /// game's car takes it through its scene controller (unless a drive file drives it),
    /// the plain car through its own driver.
    SandboxDriver::Script script;
    /// The game's car: its drive file (which then drives it instead of the devices), car
    /// file, telemetry and autopilot. When any is given and the car cannot be built as
    /// asked, the scene fails rather than fall back to the plain car.
    DriveSceneOptions car;
};

/// What a test or benchmark needs to reach in the built scene.
struct SandboxScene {
    GameObject* car = nullptr;
    RavoVehicleController* vehicle = nullptr;  ///< the game's car, when it is the one driven
    SandboxPlainCar* plainCar = nullptr;       ///< the plain car, when it is the one driven
    Rigidbody* body = nullptr;
    RavoSceneController* controller = nullptr;  ///< drives the game's car
    SandboxDriver* driver = nullptr;            ///< drives the plain car; none with the game's
    SandboxCarVisual* visual = nullptr;
    /// The plain car's view; the game's car is seen through its own cameras.
    SandboxPlainCarCamera* plainCamera = nullptr;
    Light* sun = nullptr;
    SandboxStart start;
    /// The shared test course as built (empty when a course of the caller's was used).
    TestCourse course;

    /// The camera the scene is seen through now: the game car's current camera (the one
    /// the camera key has switched to), or the plain car's view.
    Camera* view() const;
};

inline constexpr const char* kSandboxSceneName = "sandbox";
inline constexpr int kSandboxBuildIndex = 1;
inline constexpr const char* kTestCourseSceneName = "TestCourse";
inline constexpr int kTestCourseBuildIndex = 2;

/// Builds the sandbox into the engine's current scene (adding a physics world to the engine
/// when it has none). False, with the reason logged, when the course cannot be built.
bool BuildSandboxScene(Engine& engine, const SandboxSceneOptions& options = {},
                       SandboxScene* out = nullptr);

/// Builds "TestCourse": the driving scene with `car`'s options, drawn and heard as the
/// sandbox is (`out` has no plain car and no driver of its own). False, with the reasons logged,
/// when the car cannot be built as asked.
bool BuildTestCourseScene(Engine& engine, const DriveSceneOptions& car = {},
                          SandboxScene* out = nullptr);

/// Registers "sandbox" with the engine's scenes, its car taking `car`'s options.
void RegisterSandboxScene(Engine& engine, const DriveSceneOptions& car = {});
/// Registers "TestCourse" with the engine's scenes, its car taking `car`'s options.
void RegisterTestCourseScene(Engine& engine, const DriveSceneOptions& car = {});

}  // namespace sky
