#include "content/sandbox/SandboxScene.h"

#include <map>
#include <string>
#include <vector>

#include "content/CarPrefab.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "content/sandbox/SandboxPlainCarCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "scene/DriveScene.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

void buildSharedCourse(Engine& engine, SandboxScene& s) {
    s.course = buildTestCourse(engine);
    s.start.position = s.course.start + kWorldUp * 0.6f;
    s.start.headingDegrees = s.course.startHeading;
}

/// The course paints its grounds by material (so asphalt, gravel and ice differ), and its
/// obstacles that share the road's material by their own colours (so a ramp stands out from
/// the road it rises from).
std::map<const GameObject*, Color> obstacleColours(const TestCourse& course) {
    std::map<const GameObject*, Color> out;
    for (const CoursePiece& p : course.pieces) {
        if (!p.object || p.object == course.ground || p.kind != CoursePiece::Kind::Box) continue;
        const auto* c = p.object->getComponent<Collider>();
        if (c && c->sharedMaterial() == course.asphalt) out[p.object] = p.colour;
    }
    return out;
}

/// The game's car as the driving scene built it, for the sandbox's views to follow.
void takeGameCar(SandboxScene& s, const DriveScene& drive, std::vector<WheelCollider*>& wheels,
                 SandboxCarLook& look) {
    s.vehicle = drive.car;
    s.controller = drive.controller;
    s.car = &drive.car->gameObject();
    // The car finds its own body when it wakes, after this build.
    s.body = s.car->getComponent<Rigidbody>();
    for (int i = 0; i < 4; ++i) wheels.push_back(drive.car->mainWheel(i));
    const CarBlueprint blueprint;
    look.bodySize = blueprint.bodySize;
    look.bodyCentre = blueprint.bodyCenter;
    look.wheelRadius = blueprint.wheelRadius;
    s.start.position = s.car->transform().position();
    s.start.headingDegrees = s.course.startHeading;
}

/// The sun, and the car drawn where its body and wheels are (it sounds by itself).
void addCarLook(Engine& engine, SandboxScene& s, const std::vector<WheelCollider*>& wheels,
                const SandboxCarLook& look) {
    s.sun = &AddSandboxSun(engine);
    s.visual = &SandboxCarVisual::build(engine, *s.body, wheels, look);
}

/// The plain car has no cameras of its own: a view behind it, with the ears on it.
void addPlainCarCamera(Engine& engine, SandboxScene& s) {
    GameObject& cam = engine.createObject("PlainCarCamera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.farClipPlane = 900;
    cam.addComponent<AudioListener>();
    s.plainCamera = &cam.addComponent<SandboxPlainCarCamera>();
    s.plainCamera->target.reset(s.body);
    // Placed now, not at its first frame, so whoever reads the camera before then (a test,
    // the first render) sees the car.
    s.plainCamera->snap();
}

bool carOptionsGiven(const DriveSceneOptions& o) {
    return !o.driveFile.empty() || !o.telemetryFile.empty() || !o.carFile.empty() || o.autopilot;
}

}  // namespace

Camera* SandboxScene::view() const {
    if (vehicle) return VehicleCameraRig::currentCamera(*vehicle);
    if (plainCamera) return plainCamera->gameObject().getComponent<Camera>();
    return nullptr;
}

bool BuildSandboxScene(Engine& engine, const SandboxSceneOptions& options, SandboxScene* out) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    SandboxScene s;
    bool gameCar = !options.course && !options.plainCar;
    bool courseBuilt = false;
    // The game's car comes with its course and scene controller from the driving scene,
    // which wires and wakes them itself; the sandbox adds what a person sees and hears.
    DriveScene drive;
    if (gameCar) {
        std::vector<std::string> errors;
        const bool ok = buildDriveScene(engine, options.car, &drive, &errors);
        s.course = drive.course;
        courseBuilt = true;
        if (!ok || !drive.car || !drive.car->gameObject().getComponent<Rigidbody>()) {
            // A car asked for (its file, its drive, its telemetry, the autopilot) is not
            // swapped for another one behind the asker's back; the reasons are logged.
            if (carOptionsGiven(options.car)) return false;
            std::string why;
            for (const std::string& e : errors) why += (why.empty() ? "" : "; ") + e;
            // Still a course to drive on: the plain car keeps the sandbox usable while the
            // reason (a missing or broken car file) is fixed.
            Log::error("sandbox: the car could not be built" + (why.empty() ? "" : ": " + why) +
                       "; the plain car drives instead");
            gameCar = false;
            s.start.position = s.course.start + kWorldUp * 0.6f;
            s.start.headingDegrees = s.course.startHeading;
        }
    }

    Engine::BuildScope scope(engine);
    if (options.course) {
        if (!options.course(engine, s.start)) return false;
        AddSandboxCourseLook(engine);
    } else {
        if (!courseBuilt) buildSharedCourse(engine, s);
        AddSandboxCourseLook(engine, obstacleColours(s.course));
    }

    std::vector<WheelCollider*> wheels;
    SandboxCarLook look;
    if (gameCar) {
        takeGameCar(s, drive, wheels, look);
    } else {
        s.plainCar = &SandboxPlainCar::build(engine, s.start.position, s.start.headingDegrees);
        s.car = &s.plainCar->gameObject();
        s.body = s.plainCar->body;
        wheels.assign(s.plainCar->wheels.begin(), s.plainCar->wheels.end());
    }
    addCarLook(engine, s, wheels, look);

    if (gameCar) {
        // The scene controller alone writes the car's inputs; a drive file, when given, has
        // already taken the place of the devices there.
        if (options.script && !s.controller->driverScript)
            s.controller->driverScript = [script = options.script](double t) {
                return SandboxControlsToKeys(script(t));
            };
    } else {
        GameObject& driverObject = engine.createObject("SandboxDriver");
        s.driver = &driverObject.addComponent<SandboxDriver>();
        s.driver->car = s.plainCar;
        s.driver->script = options.script;
        addPlainCarCamera(engine, s);
    }

    if (out) *out = s;
    return true;
}

bool BuildTestCourseScene(Engine& engine, const DriveSceneOptions& car, SandboxScene* out) {
    DriveScene drive;
    // The reasons are in the log already.
    if (!buildDriveScene(engine, car, &drive)) return false;
    if (!drive.car || !drive.car->gameObject().getComponent<Rigidbody>()) {
        Log::error(std::string(kTestCourseSceneName) + ": the car has no body to follow");
        return false;
    }
    SandboxScene s;
    s.course = drive.course;
    Engine::BuildScope scope(engine);
    AddSandboxCourseLook(engine, obstacleColours(s.course));
    std::vector<WheelCollider*> wheels;
    SandboxCarLook look;
    takeGameCar(s, drive, wheels, look);
    addCarLook(engine, s, wheels, look);
    if (out) *out = s;
    return true;
}

void RegisterSandboxScene(Engine& engine, const DriveSceneOptions& car) {
    SandboxSceneOptions options;
    options.car = car;
    engine.scenes().add(kSandboxSceneName, kSandboxBuildIndex,
                        [options](Engine& e) { return BuildSandboxScene(e, options); });
}

void RegisterTestCourseScene(Engine& engine, const DriveSceneOptions& car) {
    engine.scenes().add(kTestCourseSceneName, kTestCourseBuildIndex,
                        [car](Engine& e) { return BuildTestCourseScene(e, car); });
}

}  // namespace sky
