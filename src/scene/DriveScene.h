#pragma once
// The driving scene: the shared test course with the game's car on it and the level's scene
// controller with its UI (the "ControlGravi" prefab), which puts the player (or, with the
// autopilot, an AI driver) into the car and hands it the keys, the gamepad, the touch
// controls or a drive file. The car is seen through its own cameras; with the autopilot,
// where no player drives, a spectator keeps the car's current camera on for whoever watches. It is
// physics and driving only; the same scene serves the "sandbox" and "TestCourse" scenes (which add
// what a person sees and hears), the integration tests and the benchmarks. The command line adds a
// drive file, a telemetry file and a car file to it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/TestCourse.h"
#include "platform/core/MathUtil.h"

namespace sky {

class Engine;
class RavoSceneController;
class RavoVehicleController;
class TelemetryRecorder;
class VehicleCameraSpectator;
class GameObject;

struct DriveSceneOptions {
    std::string driveFile;      ///< scripted inputs (--drive) in place of the devices; empty = none
    std::string telemetryFile;  ///< one CSV row per physics step (--telemetry); empty = none
    std::string carFile;        ///< car file over the default records (--car); empty = none
    bool autopilot = false;     ///< an AI driver follows the course's route (--autopilot)
    /// Where the car starts; the course's start when not given.
    std::optional<Vec3> start;
    std::optional<float> headingDegrees;
    /// Picks the start from the course once it is built (tests: "at the ice patch"); runs
    /// after `start` and `headingDegrees` are taken.
    std::function<void(const TestCourse&, Vec3& position, float& headingDegrees)> place;
    /// How the course is built (the benchmarks use a triangle-mesh ground).
    TestCourseOptions courseOptions;
    /// More cars beside the first (benchmarks), each a few metres further to the side.
    int extraCars = 0;
    /// Called on the car before anything wakes, after its files are applied (tests).
    std::function<void(RavoVehicleController&)> tune;
};

/// What the builder made, for tests and tools; every pointer lives as long as the scene.
struct DriveScene {
    TestCourse course;
    RavoSceneController* controller = nullptr;
    RavoVehicleController* car = nullptr;
    std::vector<RavoVehicleController*> cars;     ///< the first car, then the extra ones
    GameObject* routeTarget = nullptr;            ///< the autopilot's moving target
    VehicleCameraSpectator* spectator = nullptr;  ///< shows the autopilot's car; none otherwise
    TelemetryRecorder* telemetry = nullptr;
};

/// Builds the scene into `engine`. False (with every reason in `errors` and the log, and
/// nothing left behind but the course) when a file cannot be read.
bool buildDriveScene(Engine& engine, const DriveSceneOptions& options, DriveScene* out = nullptr,
                     std::vector<std::string>* errors = nullptr);

}  // namespace sky
