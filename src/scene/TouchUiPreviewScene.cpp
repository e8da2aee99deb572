#include "scene/TouchUiPreviewScene.h"

#include <string>
#include <vector>

#include "content/CarPrefab.h"
#include "content/TestCourse.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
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
        // horn, two ride heights, and the prefab's cameras (the switch, the orbit's look and
        // zoom, the cab's look); the player sees the preview through them.
        car->automaticGears = false;
        car->_sounds.hornSound = "horn";
        car->_suspension.vehicleCustomHeights = {0.25f, 0.35f};
        std::vector<WheelCollider*> wheels;
        for (int i = 0; i < 4; ++i) wheels.push_back(car->mainWheel(i));
        const CarBlueprint blueprint;
        SandboxCarLook look;
        look.bodySize = blueprint.bodySize;
        look.bodyCentre = blueprint.bodyCenter;
        look.wheelRadius = blueprint.wheelRadius;
        SandboxCarVisual::build(engine, *carObject->getComponent<Rigidbody>(), wheels, look);
    }
    return true;
}

}  // namespace sky
