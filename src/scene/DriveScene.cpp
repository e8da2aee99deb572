#include "scene/DriveScene.h"

#include "content/CarPrefab.h"
#include "content/TestCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoSceneController.h"
#include "scene/SimpleRuteExample.h"
#include "vehicle/DriveScript.h"
#include "vehicle/DriveScriptPlayer.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/TelemetryRecorder.h"

namespace sky {
namespace {

// The course's special grounds, one per way of matching a ground: the gravel by its tag, the
// ice by its physics material, and the dirt layer of the terrain by its texture index.
void addCourseGrounds(RavoVehicleController& car, const TestCourse& course) {
    auto& grounds = car._groundFriction.grounds;
    GroundFrictionSubClass gravel;
    gravel.name = "Gravel";
    gravel.groundTag = "Gravel";
    gravel.forwardFriction = 1.0f;
    gravel.sidewaysFriction = 0.7f;
    gravel.torqueInThisGround = 0.8f;
    grounds.push_back(gravel);
    GroundFrictionSubClass ice;
    ice.name = "Ice";
    ice.physicMaterial = course.ice;
    ice.forwardFriction = 0.3f;
    ice.sidewaysFriction = 0.25f;
    ice.torqueInThisGround = 0.4f;
    grounds.push_back(ice);
    GroundFrictionSubClass dirt;
    dirt.name = "Dirt";
    dirt.terrainTextureIndices = {1};
    dirt.forwardFriction = 1.1f;
    dirt.sidewaysFriction = 0.9f;
    dirt.torqueInThisGround = 0.9f;
    grounds.push_back(dirt);
}

}  // namespace

bool buildDriveScene(Engine& engine, const DriveSceneOptions& options, DriveScene* out,
                     std::vector<std::string>* errors) {
    std::vector<std::string> problems;
    DriveScene made;

    std::optional<DriveScript> script;
    if (!options.driveFile.empty()) {
        std::string error;
        script = DriveScript::load(options.driveFile, &error);
        if (!script) {
            Log::error(error);
            problems.push_back(error);
        }
    }

    made.course = buildTestCourse(engine, options.courseOptions);
    const TestCourse& course = made.course;
    Vec3 start = options.start.value_or(course.start);
    float heading = options.headingDegrees.value_or(course.startHeading);
    if (options.place) options.place(course, start, heading);
    {
        // Everything wakes together once the car and its driver are wired.
        Engine::BuildScope scope(engine);
        GameObject& control = engine.createObject("ControlGravi");
        auto& controller = control.addComponent<RavoSceneController>();
        controller._StartingMode = options.autopilot
                                       ? RavoSceneController::StartMode::AIInControl
                                       : RavoSceneController::StartMode::StartInTheVehicle;
        // The car is found by distance from the player, and there is no one on foot here.
        controller.disableVehicleByDistance = false;
        made.controller = &controller;
        if (script) made.script = &control.addComponent<DriveScriptPlayer>(std::move(*script));

        const int count = 1 + std::max(options.extraCars, 0);
        for (int i = 0; i < count && problems.empty(); ++i) {
            CarSpawn spawn;
            spawn.position = start;
            spawn.position +=
                AngleAxis(heading, kWorldUp) * Vec3(4.0f * static_cast<float>(i), 0, 0);
            spawn.headingDegrees = heading;
            spawn.overridesFile = options.carFile;
            if (i > 0) spawn.name = "Ravo" + std::to_string(i + 1);
            GameObject* carObject = spawnCar(engine, spawn, &problems);
            if (!carObject) break;
            auto* car = carObject->getComponent<RavoVehicleController>();
            addCourseGrounds(*car, course);
            made.cars.push_back(car);
            if (options.tune) options.tune(*car);
        }
        if (!made.cars.empty()) {
            made.car = made.cars.front();
            controller.startingVehicleName = made.car->gameObject().name();
        }

        if (problems.empty() && options.autopilot && made.car && !course.route.empty()) {
            RavoVehicleController& car = *made.car;
            car.AISettings._enableTheUseOfAI = true;
            GameObject& target = engine.createObject("RouteTarget");
            target.transform().setPosition(course.route.front());
            auto& route = target.addComponent<SimpleRuteExample>();
            route.positions = course.route;
            route.moveSpeed = 10.0f;
            auto& follower = car.gameObject().addComponent<RavoAIFollowTargetExample>();
            follower._target.reset(&target.transform());
            made.routeTarget = &target;
        }

        if (problems.empty() && !options.telemetryFile.empty()) {
            // After the car, so each row holds what the car has just decided.
            GameObject& recorder = engine.createObject("Telemetry");
            auto& telemetry = recorder.addComponent<TelemetryRecorder>();
            telemetry.car.reset(made.car);
            std::string error;
            if (!telemetry.open(options.telemetryFile, &error)) {
                Log::error(error);
                problems.push_back(error);
            }
            made.telemetry = &telemetry;
        }

        if (!problems.empty()) {
            for (RavoVehicleController* car : made.cars)
                if (car) engine.destroyImmediate(car->gameObject());
            for (const char* name : {"ControlGravi", "RouteTarget", "Telemetry"})
                for (const auto& o : engine.allObjects())
                    if (o && o->name() == name && !o->isDestroyed()) {
                        engine.destroyImmediate(*o);
                        break;
                    }
            TestCourse kept = made.course;
            made = DriveScene{};
            made.course = std::move(kept);
        }
    }
    if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
    if (out) *out = made;
    return problems.empty();
}

}  // namespace sky
