#include "scene/DriveScene.h"

#include "app/GameSetup.h"
#include "content/CarPrefab.h"
#include "content/TestCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoSceneController.h"
#include "scene/SimpleRuteExample.h"
#include "scene/TouchUiPreviewScene.h"
#include "vehicle/DriveScript.h"
#include "vehicle/DriveScriptPlayer.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/TelemetryRecorder.h"
#include "vehicle/presentation/VehicleCameraSpectator.h"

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
    // A scene built outside the game's run (tests, tools) still finds the types the level
    // UI's file names.
    registerAllComponentsOnce();
    {
        // Everything wakes together once the car and its driver are wired.
        Engine::BuildScope scope(engine);
        // The level's own controller and UI, as a level file places them: the keys, the
        // gamepad and (on a phone, or with --touch) the touch controls drive the car.
        const CarSpawn firstCar;
        Json fields = {
            {"_StartingMode", options.autopilot ? "AIInControl" : "StartInTheVehicle"},
            {"startingVehicleName", firstCar.name},
            // The car is found by distance from the player, and there is no one on foot here.
            {"disableVehicleByDistance", false}};
        std::vector<std::string> uiErrors;
        GameObject* control =
            Prefab::instantiate(engine, kLevelUiPrefab, nullptr,
                                Json{{"", {{"RavoSceneController", fields}}}}, &uiErrors);
        problems.insert(problems.end(), uiErrors.begin(), uiErrors.end());
        RavoSceneController* controller =
            control ? control->getComponent<RavoSceneController>() : nullptr;
        if (control && !controller) {
            const std::string error =
                std::string(kLevelUiPrefab) + ": the level UI has no scene controller";
            Log::error(error);
            problems.push_back(error);
        }
        made.controller = controller;
        // The drive file stands in for the player's hands.
        if (controller && script) controller->driverScript = DriveScriptPlayer(std::move(*script));

        // The cars are built even when the UI is not, so every reason is told at once.
        bool carsBuilt = true;
        const int count = 1 + std::max(options.extraCars, 0);
        for (int i = 0; i < count && carsBuilt; ++i) {
            CarSpawn spawn = firstCar;
            spawn.position = start;
            spawn.position +=
                AngleAxis(heading, kWorldUp) * Vec3(4.0f * static_cast<float>(i), 0, 0);
            spawn.headingDegrees = heading;
            spawn.overridesFile = options.carFile;
            if (i > 0) spawn.name = "Ravo" + std::to_string(i + 1);
            GameObject* carObject = spawnCar(engine, spawn, &problems);
            if (!carObject) {
                carsBuilt = false;
                break;
            }
            auto* car = carObject->getComponent<RavoVehicleController>();
            addCourseGrounds(*car, course);
            made.cars.push_back(car);
            if (options.tune) options.tune(*car);
        }
        if (!made.cars.empty()) made.car = made.cars.front();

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
            // Nobody plays: the car's cameras, which are its player's, would stay off.
            GameObject& watcher = engine.createObject("Spectator");
            made.spectator = &watcher.addComponent<VehicleCameraSpectator>();
            made.spectator->car.reset(&car);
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
            if (control) engine.destroyImmediate(*control);
            for (GameObject* o :
                 {made.routeTarget, made.telemetry ? &made.telemetry->gameObject() : nullptr,
                  made.spectator ? &made.spectator->gameObject() : nullptr})
                if (o) engine.destroyImmediate(*o);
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
