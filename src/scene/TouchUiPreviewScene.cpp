#include "scene/TouchUiPreviewScene.h"

#include <string>
#include <vector>

#include "content/CarPrefab.h"
#include "content/TestCourse.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxChaseCamera.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

bool BuildTouchUiPreview(Engine& engine) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    const TestCourse course = buildTestCourse(engine);
    GameObject* carObject = nullptr;
    {
        // The controller must be there when the car wakes and looks for it.
        Engine::BuildScope scope(engine);
        const Json overrides = {{"", {{"RavoSceneController", {{"startingVehicleName", "Ravo"}}}}}};
        GameObject* ui = Prefab::instantiate(engine, kLevelUiPrefab, nullptr, overrides);
        if (!ui) {
            Log::error(std::string(kTouchUiPreviewScene) + ": the level UI could not be placed");
            return false;
        }
        CarSpawn spawn;
        spawn.position = course.start + kWorldUp * 0.6f;
        spawn.headingDegrees = course.startHeading;
        carObject = spawnCar(engine, spawn);
        if (!carObject) return false;
        AddSandboxCourseLook(engine);
        AddSandboxSun(engine);
        auto* car = carObject->getComponent<RavoVehicleController>();
        // A car that uses most of the controls: a manual box (gears and hand brake), a
        // horn, two cameras and two ride heights.
        car->automaticGears = false;
        car->_sounds.hornSound = "horn";
        car->_cameras.cameras.resize(2);
        car->_cameras.cameras[1].rotationType = CameraTypeClass::RotType::FirstPerson;
        car->_suspension.vehicleCustomHeights = {0.25f, 0.35f};
        std::vector<WheelCollider*> wheels;
        for (int i = 0; i < 4; ++i) wheels.push_back(car->mainWheel(i));
        const CarBlueprint blueprint;
        SandboxCarLook look;
        look.bodySize = blueprint.bodySize;
        look.bodyCentre = blueprint.bodyCenter;
        look.wheelRadius = blueprint.wheelRadius;
        SandboxCarVisual::build(engine, *carObject->getComponent<Rigidbody>(), wheels, look);

        GameObject& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        auto& camera = cam.addComponent<Camera>();
        camera.fieldOfView = 60;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 900;
        camera.clearFlags = CameraClearFlags::Skybox;
        auto& chase = cam.addComponent<SandboxChaseCamera>();
        chase.target = carObject;
        chase.snap();
    }
    return true;
}

}  // namespace sky
