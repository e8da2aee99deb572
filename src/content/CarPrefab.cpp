#include "content/CarPrefab.h"

#include "content/CarModel.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoSceneController.h"
#include "scene/SimpleRuteExample.h"
#include "vehicle/CarOverrides.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

/// The car's model below it, wired into its records (content/CarModel.h). What the car looks
/// like never stops it from driving: a model that cannot be read is logged and left out.
void attachModel(Engine& engine, RavoVehicleController& car, const CarSpawn& spawn) {
    if (spawn.modelFile.empty()) return;
    CarModelFile file;
    std::string error;
    if (ReadCarModelFile(spawn.modelFile, file, &error)) {
        const CarModelReport report = AttachCarModel(engine, car, file);
        if (report.model) return;
        error = report.error;
    }
    Log::error(spawn.name + ": " + error + "; the car has no model");
}

}  // namespace

GameObject* spawnCar(Engine& engine, const CarSpawn& spawn, std::vector<std::string>* errors) {
    const CarBlueprint& bp = spawn.blueprint;
    std::vector<std::string> problems;
    GameObject* root = nullptr;
    {
        // Wired completely before anything wakes: the controller checks its wheels at once.
        Engine::BuildScope scope(engine);
        root = &engine.createObject(spawn.name);
        root->transform().setPositionAndRotation(spawn.position,
                                                 AngleAxis(spawn.headingDegrees, kWorldUp));
        root->addComponent<Rigidbody>();
        GameObject& bodyShape = engine.createObject("Body", &root->transform());
        bodyShape.transform().setLocalPosition(bp.bodyCenter);
        bodyShape.addComponent<BoxCollider>().setSize(bp.bodySize);

        GameObject& com = engine.createObject("CenterOfMass", &root->transform());
        com.setTag("COM");
        com.transform().setLocalPosition(bp.centerOfMass);

        auto& car = root->addComponent<RavoVehicleController>();
        auto apply = [&](const std::string& path) {
            const CarFileReport r = applyCarFile(car, path);
            problems.insert(problems.end(), r.errors.begin(), r.errors.end());
        };
        if (!spawn.recordsFile.empty()) apply(assetPath(spawn.recordsFile));
        if (!spawn.overridesFile.empty() && problems.empty()) apply(spawn.overridesFile);

        // Front right, front left, rear right, rear left.
        const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        const float side[4] = {1, -1, 1, -1};
        const float axle[4] = {1, 1, -1, -1};
        WheelClass* records[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                                  &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
        for (int i = 0; i < 4; ++i) {
            GameObject& mount = engine.createObject(names[i], &root->transform());
            mount.transform().setLocalPosition(
                Vec3(side[i] * bp.track * 0.5f, bp.mountHeight, axle[i] * bp.wheelBase * 0.5f));
            auto& wheel = mount.addComponent<WheelCollider>();
            wheel.setRadius(bp.wheelRadius);
            records[i]->wheelCollider.reset(&wheel);
        }
        car._vehiclePhysicStabilizers.centerOfMass.reset(&com.transform());
        if (problems.empty()) attachModel(engine, car, spawn);
        if (!problems.empty()) {
            engine.destroyImmediate(*root);
            root = nullptr;
        }
    }
    if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
    return root;
}

void registerVehicleComponents(ComponentRegistry& registry) {
    registry.add<RavoVehicleController>("RavoVehicleController");
    registry.add<RavoSceneController>("RavoSceneController");
    registry.add<RavoAIFollowTargetExample>("RavoAIFollowTargetExample");
    registry.add<SimpleRuteExample>("SimpleRuteExample");
}

}  // namespace sky
