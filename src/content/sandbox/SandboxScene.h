#pragma once
// The drivable sandbox ("sandbox"): the shared test course with the car on it, drawn, with a
// sun and a sky, a plain chase camera, a temporary driver on the keyboard or a gamepad and
// the engine loop on the car. The same scene serves a person trying the car, the screenshot
// tests, the frame benchmark and the determinism check.
#include <functional>

#include "content/TestCourse.h"
#include "content/sandbox/SandboxDriver.h"
#include "platform/core/MathUtil.h"

namespace sky {

class Camera;
class Engine;
class GameObject;
class Light;
class RavoVehicleController;
class Rigidbody;
class SandboxCarVisual;
class SandboxChaseCamera;
class SandboxEngineSound;
class SandboxPlainCar;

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
    /// Replaces the devices as the driver's source (tests, the determinism check).
    SandboxDriver::Script script;
};

/// What a test or benchmark needs to reach in the built scene.
struct SandboxScene {
    GameObject* car = nullptr;
    RavoVehicleController* vehicle = nullptr;  ///< the game's car, when it is the one driven
    SandboxPlainCar* plainCar = nullptr;       ///< the plain car, when it is the one driven
    Rigidbody* body = nullptr;
    SandboxDriver* driver = nullptr;
    SandboxCarVisual* visual = nullptr;
    SandboxEngineSound* sound = nullptr;
    Camera* camera = nullptr;
    SandboxChaseCamera* chase = nullptr;
    Light* sun = nullptr;
    SandboxStart start;
    /// The shared test course as built (empty when a course of the caller's was used).
    TestCourse course;
};

inline constexpr const char* kSandboxSceneName = "sandbox";
inline constexpr int kSandboxBuildIndex = 1;

/// Builds the sandbox into the engine's current scene (adding a physics world to the engine
/// when it has none). False, with the reason logged, when the course cannot be built.
bool BuildSandboxScene(Engine& engine, const SandboxSceneOptions& options = {},
                       SandboxScene* out = nullptr);

/// Registers "sandbox" with the engine's scenes.
void RegisterSandboxScene(Engine& engine);

}  // namespace sky
