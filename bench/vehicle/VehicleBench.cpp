// The car's cost per physics step on the shared test course (20,000-triangle ground): the
// whole step of the game's car (controller, wheels, world) for 1 and 20 driving cars, beside
// Bullet's own raycast vehicle driven the same way on the same ground and the same number of
// bodies with only the physics wheels (no controller); the headless speed of the course with
// 20 driving cars and with one car on its autopilot, in simulated seconds per wall second.
// Every case fails rather than report a figure from cars or bodies that are not really
// driving. The car's step also counts the heap allocations it makes.
//
//   vehicle_bench                             Google Benchmark runs of every case
//   vehicle_bench --plain car|wheels|bullet|game N STEPS
//                                             N cars (or wheeled bodies, or Bullet
//                                             vehicles) brought to speed,
//                                             then exactly STEPS physics steps (game: STEPS
//                                             frames at 60 per second) in measuredSteps(),
//                                             for counting instructions under callgrind
//                                             (--collect-atstart=no
//                                             --toggle-collect='*measuredSteps*')
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "content/TestCourse.h"
#include "physics/BulletVehicleYardstick.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/DriveScene.h"
#include "vehicle/RavoVehicleController.h"

// Every allocation of the program is counted, so a case can report how many its loop made.
// The standard library's operator delete hands memory back to free(), as this takes it; kept
// out of line so the compiler never pairs the malloc inside with a delete outside.
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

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
// gearbox, the grip and the tyre forces all work. The steering weaves about the straight's
// heading: cars side by side on one steady lock drift onto each other's circles.
void drive(DriveScene& scene) {
    for (RavoVehicleController* car : scene.cars) {
        const float vertical = car->KMh < 60.0f ? 0.7f : 0.0f;
        const float horizontal = car->transform().forward().x > 0.0f ? -0.05f : 0.05f;
        if (car == scene.cars.front()) {
            car->verticalInput = vertical;
            car->horizontalInput = horizontal;
        } else {  // an AI driver's demands, which the car takes over in its frame
            car->AISettings.AIVerticalInput = vertical;
            car->AISettings.AIHorizontalInput = horizontal;
        }
    }
}

/// From a standstill to well above kDrivingKmh.
void toSpeed(Engine& engine, DriveScene& scene) {
    for (int i = 0; i < kStepsToSpeed; ++i) {
        drive(scene);
        engine.runFrame(kStep);
    }
}

/// Empty when every car is driven, its engine runs and it is rolling under its own power
/// (it started from rest); else what is wrong with the first car that is not. A parked car
/// costs far less than a driven one, so one would make the figure a flattering lie.
std::string notDriving(const DriveScene& scene) {
    for (const RavoVehicleController* car : scene.cars) {
        const std::string name = car->gameObject().name();
        const auto wanted = car == scene.cars.front()
                                ? RavoVehicleController::ControlState::isPlayer
                                : RavoVehicleController::ControlState::isAI;
        if (car->_vehicleState != wanted) return name + " has not the driver it should";
        if (!car->theEngineIsRunning) return name + "'s engine is off";
        if (car->KMh < kDrivingKmh)
            return name + " is not rolling (" + std::to_string(car->KMh) + " km/h)";
    }
    return {};
}

/// The cars of benchScene(cars), each with a driver in it and its engine running, brought
/// up to speed; false (the reason in `why`) when the scene did not build or a car is not
/// driving.
bool startDriving(Engine& engine, int cars, DriveScene& scene, std::string& why) {
    engine.addSystem<PhysicsWorld>();
    if (!buildDriveScene(engine, benchScene(cars), &scene)) {
        why = "the scene did not build";
        return false;
    }
    // The scene controller's start switches every car off and puts the player into the
    // starting one only. The others get AI drivers, as the cars and ghosts that share a
    // course with the player would (their cameras stay off), and start their engines as the
    // player's does; every car then takes the same inputs.
    engine.runFrame(kStep);
    for (RavoVehicleController* car : scene.cars) {
        car->AISettings._enableTheUseOfAI = car != scene.cars.front();
        car->AISettings.AIIsActive = car != scene.cars.front();
        car->EnterInVehicle(car == scene.cars.front());
        car->theEngineIsRunning = car->_vehicleSettings.startOn;
    }
    toSpeed(engine, scene);
    why = notDriving(scene);
    return why.empty();
}

/// Back to the start of the straight, at rest: the body still and its wheels not spinning.
void resetCars(DriveScene& scene) {
    for (std::size_t i = 0; i < scene.cars.size(); ++i) {
        Rigidbody* body = scene.cars[i]->ravo_Rigidbody.get();
        body->teleport(scene.course.highSpeedStart + Vec3(-40.0f + 4.0f * i, 0.3f, 0.0f),
                       Quat(1, 0, 0, 0));
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
        for (WheelCollider* w : body->wheels()) w->setAngularVelocity(0.0f);
    }
}

void BM_CarWholeStep(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    DriveScene scene;
    std::string why;
    if (!startDriving(engine, cars, scene, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    int steps = 0;
    long long allocations = 0;
    for (auto _ : state) {
        drive(scene);
        const long long before = gAllocations.load(std::memory_order_relaxed);
        engine.runFrame(kStep);  // one physics step and the frame work around it
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            if (const std::string now = notDriving(scene); !now.empty()) {
                state.SkipWithError(now.c_str());
                break;
            }
            resetCars(scene);
            state.ResumeTiming();
        }
    }
    if (steps % kStepsPerRun != 0) {
        // The last stretch too, once the cars are back to speed after the last reset.
        if (steps % kStepsPerRun < kStepsToSpeed) toSpeed(engine, scene);
        if (const std::string now = notDriving(scene); !now.empty()) {
            state.SkipWithError(now.c_str());
            return;
        }
    }
    state.counters["driving_cars"] = cars;
    state.counters["us_per_driving_car"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * cars,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    // The whole frame's: the physics step makes none (its test holds it to that), a gear
    // shift starts a timed sequence, which lives on the heap.
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int>(steps, 1));
}
BENCHMARK(BM_CarWholeStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// Bullet's raycast vehicle driven as the cars are: the same start, a drive force while it is
// under 60 km/h (about the car's at 0.7 throttle in first gear) and the car's small steering
// demand as a fixed steer angle.
constexpr float kBulletDriveForce = 2000.0f;  // N on each rear wheel
constexpr float kBulletSteer = 1.25f;         // degrees: 0.05 of the car's 25 degree lock

struct BulletRun {
    Engine engine;
    TestCourse course;
    std::unique_ptr<bench::BulletVehicles> vehicles;

    explicit BulletRun(int count) {
        TestCourseOptions o;
        o.groundTriangles = 20000;
        course = buildTestCourse(engine, o);
        engine.runFrame(kStep);  // binds the course's colliders
        vehicles = std::make_unique<bench::BulletVehicles>(*engine.system<PhysicsWorld>());
        for (int i = 0; i < count; ++i) vehicles->add(start(i));
    }
    Vec3 start(int i) const { return course.highSpeedStart + Vec3(-40.0f + 4.0f * i, 0, 0); }
    void drive() {
        for (std::size_t i = 0; i < vehicles->size(); ++i)
            vehicles->drive(i, kBulletSteer,
                            vehicles->speed(i) * 3.6f < 60.0f ? kBulletDriveForce : 0.0f);
    }
    void toSpeed() {
        for (int i = 0; i < kStepsToSpeed; ++i) {
            drive();
            engine.runFrame(kStep);
        }
    }
    void reset() {
        for (std::size_t i = 0; i < vehicles->size(); ++i)
            vehicles->reset(i, start(static_cast<int>(i)));
    }
    /// Empty when every vehicle rolls faster than kDrivingKmh.
    std::string notDriving() const {
        for (std::size_t i = 0; i < vehicles->size(); ++i)
            if (vehicles->speed(i) * 3.6f < kDrivingKmh)
                return "vehicle " + std::to_string(i) + " is not rolling (" +
                       std::to_string(vehicles->speed(i) * 3.6f) + " km/h)";
        return {};
    }
};

void BM_BulletVehicleStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BulletRun run(count);
    run.toSpeed();
    if (const std::string why = run.notDriving(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        run.drive();
        run.engine.runFrame(kStep);
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            if (const std::string why = run.notDriving(); !why.empty()) {
                state.SkipWithError(why.c_str());
                break;
            }
            run.reset();
            state.ResumeTiming();
        }
    }
    if (steps % kStepsPerRun != 0) {
        if (steps % kStepsPerRun < kStepsToSpeed) run.toSpeed();
        if (const std::string why = run.notDriving(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["driving_vehicles"] = count;
    state.counters["us_per_driving_vehicle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_BulletVehicleStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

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

// The test body's build with only its physics wheels (no controller): a motor torque on
// every wheel while it is under 16 m/s, on the same ground and from the same starts.
struct WheelsRun {
    Engine engine;
    TestCourse course;
    std::vector<WheeledBody> made;

    explicit WheelsRun(int bodies) {
        TestCourseOptions options;
        options.groundTriangles = 20000;
        course = buildTestCourse(engine, options);
        for (int i = 0; i < bodies; ++i) made.push_back(buildTestBody(engine, start(i)));
    }
    Vec3 start(int i) const {
        return course.highSpeedStart + Vec3(-40.0f + 4.0f * i, testBodyRestHeight(), 0.0f);
    }
    void push() {
        for (const WheeledBody& b : made)
            for (WheelCollider* w : b.wheels)
                w->setMotorTorque(b.body->velocity().z < 16.0f ? 600.0f : 0.0f);
    }
    void toSpeed() {
        for (int i = 0; i < kStepsToSpeed; ++i) {
            push();
            engine.runFrame(kStep);
        }
    }
    void reset() {
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i].body->teleport(start(static_cast<int>(i)), Quat(1, 0, 0, 0));
            made[i].body->setVelocity(Vec3(0.0f));
            made[i].body->setAngularVelocity(Vec3(0.0f));
            for (WheelCollider* w : made[i].wheels) w->setAngularVelocity(0.0f);
        }
    }
};

void BM_WheelsOnlyStep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    WheelsRun run(bodies);
    run.toSpeed();
    if (const std::string why = notRolling(run.made); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    int steps = 0;
    for (auto _ : state) {
        run.push();
        run.engine.runFrame(kStep);
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            if (const std::string why = notRolling(run.made); !why.empty()) {
                state.SkipWithError(why.c_str());
                break;
            }
            run.reset();
            state.ResumeTiming();
        }
    }
    if (steps % kStepsPerRun != 0) {
        if (steps % kStepsPerRun < kStepsToSpeed) run.toSpeed();
        if (const std::string why = notRolling(run.made); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["us_per_body"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * bodies,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_WheelsOnlyStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// The headless game with `cars` driving cars: each run starts them from the beginning of the
// straight and times 10 s of game at 60 frames per second.
void BM_HeadlessRealTimeFactor(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    constexpr int kFrames = 600;
    Engine engine;
    DriveScene scene;
    std::string why;
    if (!startDriving(engine, cars, scene, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            drive(scene);
            engine.runFrame(1.0f / 60.0f);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += kFrames / 60.0;
        state.PauseTiming();
        if (const std::string now = notDriving(scene); !now.empty()) {
            state.SkipWithError(now.c_str());
            break;
        }
        resetCars(scene);
        toSpeed(engine, scene);
        state.ResumeTiming();
    }
    state.counters["driving_cars"] = cars;
    state.counters["sim_seconds_per_wall_second"] = simulated / wall;
}
BENCHMARK(BM_HeadlessRealTimeFactor)->Arg(20)->Unit(benchmark::kMillisecond);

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

/// The loop a callgrind run counts: nothing else runs inside it.
template <class Step>
[[gnu::noinline]] void measuredSteps(int steps, Step&& step) {
    for (int i = 0; i < steps; ++i) step();
}

int plain(const char* what, int count, int steps) {
    std::string why;
    if (std::strcmp(what, "bullet") == 0) {
        BulletRun run(count);
        run.toSpeed();
        measuredSteps(steps, [&] {
            run.drive();
            run.engine.runFrame(kStep);
        });
        why = run.notDriving();
    } else if (std::strcmp(what, "wheels") == 0) {
        WheelsRun run(count);
        run.toSpeed();
        measuredSteps(steps, [&] {
            run.push();
            run.engine.runFrame(kStep);
        });
        why = notRolling(run.made);
    } else if (std::strcmp(what, "car") == 0 || std::strcmp(what, "game") == 0) {
        const bool game = what[0] == 'g';
        Engine engine;
        DriveScene scene;
        if (startDriving(engine, count, scene, why)) {
            measuredSteps(steps, [&] {
                drive(scene);
                engine.runFrame(game ? 1.0f / 60.0f : kStep);
            });
            why = notDriving(scene);
        }
    } else {
        std::fprintf(stderr, "vehicle_bench: --plain takes car, wheels, bullet or game, not '%s'\n",
                     what);
        return 2;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "vehicle_bench: %s\n", why.c_str());
        return 1;
    }
    std::printf("%d %s step(s) with %d driving\n", steps, what, count);
    return 0;
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--plain") == 0)
        return sky::plain(argv[2], std::max(1, std::atoi(argv[3])),
                          std::max(0, std::atoi(argv[4])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
