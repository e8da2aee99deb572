// The car's cost per physics step on the shared test course (20,000-triangle ground): the
// whole step of the game's car (controller, wheels, world) for 1 and 20 cars, beside the same
// bodies with only the physics wheels (no controller), and the headless speed of the course
// with one car in simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/TestCourse.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/DriveScene.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;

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

void BM_CarWholeStep(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    DriveScene scene;
    if (!buildDriveScene(engine, benchScene(cars), &scene)) {
        state.SkipWithError("the scene did not build");
        return;
    }
    // The other cars are not the player's: let them be driven as the player's is.
    for (RavoVehicleController* car : scene.cars) car->EnterInVehicle(true);
    for (int i = 0; i < 100; ++i) {
        drive(scene);
        engine.runFrame(kStep);
    }
    int steps = 0;
    for (auto _ : state) {
        drive(scene);
        engine.runFrame(kStep);  // one physics step and the frame work around it
        ++steps;
        if (steps % 1500 == 0) {  // back to the start before the straight runs out
            state.PauseTiming();
            for (std::size_t i = 0; i < scene.cars.size(); ++i) {
                Rigidbody* body = scene.cars[i]->ravo_Rigidbody.get();
                body->teleport(scene.course.highSpeedStart + Vec3(-40.0f + 4.0f * i, 0.3f, 0.0f),
                               Quat(1, 0, 0, 0));
                body->setVelocity(Vec3(0.0f));
            }
            state.ResumeTiming();
        }
    }
    state.counters["us_per_step_per_car"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * cars,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CarWholeStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_WheelsOnlyStep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    Engine engine;
    TestCourseOptions options;
    options.groundTriangles = 20000;
    const TestCourse course = buildTestCourse(engine, options);
    std::vector<WheeledBody> made;
    for (int i = 0; i < bodies; ++i)
        made.push_back(buildTestBody(
            engine, course.highSpeedStart + Vec3(-40.0f + 4.0f * i, testBodyRestHeight(), 0.0f)));
    for (int i = 0; i < 100; ++i) engine.runFrame(kStep);
    int steps = 0;
    for (auto _ : state) {
        for (const WheeledBody& b : made)
            for (WheelCollider* w : b.wheels)
                w->setMotorTorque(b.body->velocity().z < 16.0f ? 600.0f : 0.0f);
        engine.runFrame(kStep);
        ++steps;
        if (steps % 1500 == 0) {
            state.PauseTiming();
            for (int i = 0; i < bodies; ++i) {
                made[static_cast<std::size_t>(i)].body->teleport(
                    course.highSpeedStart + Vec3(-40.0f + 4.0f * i, testBodyRestHeight(), 0.0f),
                    Quat(1, 0, 0, 0));
                made[static_cast<std::size_t>(i)].body->setVelocity(Vec3(0.0f));
            }
            state.ResumeTiming();
        }
    }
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
