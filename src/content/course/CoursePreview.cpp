/*
 * Turns one level file into a drivable preview: the course is built first, then a scene
 * controller, the car with its wheel visual and a camera are added inside one build scope. The
 * course's start position and heading place both the car and the camera. Problems gather in a
 * local list that is handed to the caller when a step fails, after the objects made so far are
 * destroyed. The registered scene runs the same build on each load and asks for no pointers back.
 */
#include "content/course/CoursePreview.h"

#include "content/CarPrefab.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

bool buildCoursePreview(Engine& engine, const std::string& levelFile, CoursePreviewScene* out,
                        std::vector<std::string>* errors) {
    CoursePreviewScene made;
    std::vector<std::string> problems;
    if (!buildCourse(engine, levelFile, &made.course, &problems)) {
        if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
        return false;
    }
    const CourseBuild& course = made.course;
    {
        // The car and its driver are wired before either wakes.
        Engine::BuildScope scope(engine);
        GameObject& control = engine.createObject("ControlGravi");
        auto& controller = control.addComponent<RavoSceneController>();
        controller._StartingMode = RavoSceneController::StartMode::StartInTheVehicle;
        controller.disableVehicleByDistance = false;
        made.controller = &controller;

        CarSpawn spawn;
        spawn.position = course.start;
        spawn.headingDegrees = course.startHeading;
        GameObject* carObject = spawnCar(engine, spawn, &problems);
        // The course was complete before this block began, so a failed spawn has to take down its
        // root as well as the controller, or a half-built scene would remain.
        if (!carObject) {
            engine.destroyImmediate(control);
            if (course.root) engine.destroyImmediate(*course.root);
            if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
            return false;
        }
        made.car = carObject->getComponent<RavoVehicleController>();
        // The controller is given its starting car by name, so this has to follow the spawn.
        controller.startingVehicleName = carObject->name();
        // The car draws its own model; the sandbox's visual places that model's wheels at
        // the pose between physics steps (and falls back to boxes when the car has none).
        if (auto* body = carObject->getComponent<Rigidbody>()) {
            std::vector<WheelCollider*> wheels;
            for (int i = 0; i < 4; ++i) wheels.push_back(made.car->mainWheel(i));
            const CarBlueprint blueprint;
            SandboxCarLook look;
            look.bodySize = blueprint.bodySize;
            look.bodyCentre = blueprint.bodyCenter;
            look.wheelRadius = blueprint.wheelRadius;
            SandboxCarVisual::build(engine, *body, wheels, look);
        }

        // Behind the start, high enough to see over the car down the first stretch.
        const Quat heading = AngleAxis(course.startHeading, kWorldUp);
        const Vec3 forward = heading * kWorldForward;
        GameObject& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        // The camera sits 14 units back and 7 up and aims 45 ahead of the start, so it falls 7
        // over 59, about 7 degrees downwards.
        cam.transform().setPosition(course.start - forward * 14.0f + kWorldUp * 7.0f);
        cam.transform().lookAt(course.start + forward * 45.0f);
        made.camera = &cam.addComponent<Camera>();
        made.camera->fieldOfView = 60.0f;
        made.camera->nearClipPlane = 0.3f;
        made.camera->farClipPlane = 1500.0f;
        made.camera->clearFlags = CameraClearFlags::Skybox;
        cam.addComponent<AudioListener>();
    }
    // A null `out` loses only the pointers; the objects themselves stay in the engine.
    if (out) *out = std::move(made);
    return true;
}

void registerCoursePreview(Engine& engine, std::string levelFile) {
    // The lambda holds its own copy of the path because it runs on scene loads, after this
    // function has returned.
    engine.scenes().add(kCoursePreviewSceneName, -1, [levelFile](Engine& e) {
        std::vector<std::string> errors;
        const bool ok = buildCoursePreview(e, levelFile, nullptr, &errors);
        if (!ok) Log::error("course-preview: " + levelFile + " could not be built");
        return ok;
    });
}

}  // namespace sky
