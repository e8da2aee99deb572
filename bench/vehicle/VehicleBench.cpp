// The car's cost per physics step on the shared test course (20,000-triangle ground): the
// whole step of the game's car (controller, wheels, world) for 1 and 20 driving cars, beside
// the same number of bodies with only the physics wheels (no controller), and the headless
// speed of the course with one car in simulated seconds per wall second. Every case fails
// rather than report a figure from cars or bodies that are not really driving.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "content/TestCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/DriveScene.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;
constexpr int kStepsPerRun = 1500;    // back to the start before the straight runs out
constexpr int kStepsToSpeed = 100;    // from rest to well above kDrivingKmh
constexpr float kDrivingKmh = 10.0f;  // a parked car or body has 0

DriveSceneOptions benchScene(int cars) {
    DriveSceneOptions o;
    o.courseOptions.groundTriangles = 20000;
    o.extraCars = cars - 1;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart + Vec3(-40.0f, 0.0f, 0.0f);
        heading = 0.0f;
    };
    return o;
}

// Every car rolls at a steady part throttle with a little steering, so the wheels, the
// gearbox, the grip and the tyre forces all work.
void drive(DriveScene& scene) {
    for (RavoVehicleController* car : scene.cars) {
        car->verticalInput = car->KMh < 60.0f ? 0.7f : 0.0f;
        car->horizontalInput = 0.05f;
    }
}

/// Empty when every car is driven, its engine runs and it is rolling under its own power
/// (it started from rest); else what is wrong with the first car that is not. A parked car
/// costs far less than a driven one, so one would make the figure a flattering lie.
std::string notDriving(const DriveScene& scene) {
    for (const RavoVehicleController* car : scene.cars) {
        const std::string name = car->gameObject().name();
        if (car->_vehicleState != RavoVehicleController::ControlState::isPlayer)
            return name + " has no driver";
        if (!car->theEngineIsRunning) return name + "'s engine is off";
        if (car->KMh < kDrivingKmh)
            return name + " is not rolling (" + std::to_string(car->KMh) + " km/h)";
    }
    return {};
}

void BM_CarWholeStep(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    DriveScene scene;
    if (!buildDriveScene(engine, benchScene(cars), &scene)) {
        state.SkipWithError("the scene did not build");
        return;
    }
    // The scene controller's start switches every car off and puts the driver into the
    // starting one only: the others are entered after it, and started as it starts its own,
    // so that all of them are driven as the player's is.
    engine.runFrame(kStep);
    for (RavoVehicleController* car : scene.cars) {
        car->EnterInVehicle(true);
        car->theEngineIsRunning = car->_vehicleSettings.startOn;
    }
    auto toSpeed = [&] {
        for (int i = 0; i < kStepsToSpeed; ++i) {
            drive(scene);
            engine.runFrame(kStep);
        }
    };
    toSpeed();
    if (const std::string why = notDriving(scene); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        drive(scene);
        engine.runFrame(kStep);  // one physics step and the frame work around it
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            if (const std::string why = notDriving(scene); !why.empty()) {
                state.SkipWithError(why.c_str());
                break;
            }
            for (std::size_t i = 0; i < scene.cars.size(); ++i) {
                Rigidbody* body = scene.cars[i]->ravo_Rigidbody.get();
                body->teleport(scene.course.highSpeedStart + Vec3(-40.0f + 4.0f * i, 0.3f, 0.0f),
                               Quat(1, 0, 0, 0));
                body->setVelocity(Vec3(0.0f));
            }
            state.ResumeTiming();
        }
    }
    if (steps % kStepsPerRun != 0) {
        // The last stretch too, once the cars are back to speed after the last reset.
        if (steps % kStepsPerRun < kStepsToSpeed) toSpeed();
        if (const std::string why = notDriving(scene); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["driving_cars"] = cars;
    state.counters["us_per_driving_car"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * cars,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CarWholeStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

/// Empty when every body rolls forward faster than kDrivingKmh; else which one does not.
std::string notRolling(const std::vector<WheeledBody>& bodies) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const float kmh = bodies[i].body->velocity().z * 3.6f;
        if (kmh < kDrivingKmh)
            return "body " + std::to_string(i) + " is not rolling (" + std::to_string(kmh) +
                   " km/h)";
    }
    return {};
}

void BM_WheelsOnlyStep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    Engine engine;
    TestCourseOptions options;
    options.groundTriangles = 20000;
    const TestCourse course = buildTestCourse(engine, options);
    std::vector<WheeledBody> made;
    auto start = [&](int i) {
        return course.highSpeedStart + Vec3(-40.0f + 4.0f * i, testBodyRestHeight(), 0.0f);
    };
    for (int i = 0; i < bodies; ++i) made.push_back(buildTestBody(engine, start(i)));
    auto push = [&] {
        for (const WheeledBody& b : made)
            for (WheelCollider* w : b.wheels)
                w->setMotorTorque(b.body->velocity().z < 16.0f ? 600.0f : 0.0f);
    };
    auto toSpeed = [&] {
        for (int i = 0; i < kStepsToSpeed; ++i) {
            push();
            engine.runFrame(kStep);
        }
    };
    toSpeed();
    if (const std::string why = notRolling(made); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        push();
        engine.runFrame(kStep);
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            if (const std::string why = notRolling(made); !why.empty()) {
                state.SkipWithError(why.c_str());
                break;
            }
            for (int i = 0; i < bodies; ++i) {
                made[static_cast<std::size_t>(i)].body->teleport(start(i), Quat(1, 0, 0, 0));
                made[static_cast<std::size_t>(i)].body->setVelocity(Vec3(0.0f));
            }
            state.ResumeTiming();
        }
    }
    if (steps % kStepsPerRun != 0) {
        if (steps % kStepsPerRun < kStepsToSpeed) toSpeed();
        if (const std::string why = notRolling(made); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["us_per_body"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * bodies,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_WheelsOnlyStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_HeadlessCourseSpeed(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Engine engine;
        DriveSceneOptions o;
        o.autopilot = true;  // a driver on the route, as --autopilot gives
        DriveScene scene;
        if (!buildDriveScene(engine, o, &scene)) {
            state.SkipWithError("the scene did not build");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        // 60 s of the course at 60 frames per second of game time.
        for (int i = 0; i < 3600; ++i) engine.runFrame(1.0f / 60.0f);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += 60.0;
    }
    state.counters["sim_seconds_per_wall_second"] = simulated / wall;
}
BENCHMARK(BM_HeadlessCourseSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
