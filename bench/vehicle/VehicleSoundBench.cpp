// The car's sound rules per frame: VehicleSoundsFunction (engine, horn, brakes, siren, wind,
// knocks, blinkers, rolling and skids) for 1 and 20 cars driven hard round the shared test
// course, timed on their own (the frames around them run untimed); and the audio system's
// frame with those cars' sources, on the silent device.
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/TestCourse.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/DriveScene.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Cars side by side on the straight, each driven as the player's is.
bool buildCars(Engine& engine, DriveScene& scene, int cars) {
    AudioOptions silent;
    silent.noSound = true;
    silent.voices = 255;
    engine.addSystem<AudioSystem>(silent);
    engine.addSystem<PhysicsWorld>();
    DriveSceneOptions o;
    o.extraCars = cars - 1;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart + Vec3(-40.0f, 0.0f, 0.0f);
        heading = 0.0f;
    };
    if (!buildDriveScene(engine, o, &scene)) return false;
    for (RavoVehicleController* car : scene.cars) car->EnterInVehicle(true);
    return true;
}

// Hard throttle with the wheel turned, the handbrake pulled now and then, the horn and a
// blinker on: every rule has work to do (gears, skids, wind, one-shots).
void drive(DriveScene& scene, int frame) {
    const bool pull = frame % 180 > 150;
    for (RavoVehicleController* car : scene.cars) {
        car->verticalInput = car->KMh < 90.0f ? 1.0f : 0.2f;
        car->horizontalInput = 0.35f;
        car->handBrakeTrue = pull;
        car->hornIsOn = frame % 120 == 0;
        car->rightBlinkersOn = true;
    }
}

void BM_CarSoundRules(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    DriveScene scene;
    if (!buildCars(engine, scene, cars)) {
        state.SkipWithError("the scene did not build");
        return;
    }
    int frame = 0;
    for (; frame < 120; ++frame) {
        drive(scene, frame);
        engine.runFrame(kFrame);
    }
    double timed = 0.0;
    for (auto _ : state) {
        drive(scene, frame++);
        engine.runFrame(kFrame);  // untimed: the rules are timed below on this frame's state
        const auto start = std::chrono::steady_clock::now();
        for (RavoVehicleController* car : scene.cars) car->VehicleSoundsFunction();
        const auto end = std::chrono::steady_clock::now();
        const double took = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(took);
        timed += took;
    }
    // The target is 20 us per car.
    state.counters["us_per_car"] =
        timed * 1e6 / (static_cast<double>(state.iterations()) * static_cast<double>(cars));
}
BENCHMARK(BM_CarSoundRules)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AudioFrameWithCars(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    DriveScene scene;
    if (!buildCars(engine, scene, cars)) {
        state.SkipWithError("the scene did not build");
        return;
    }
    auto* audio = engine.system<AudioSystem>();
    int frame = 0;
    for (; frame < 120; ++frame) {
        drive(scene, frame);
        engine.runFrame(kFrame);
    }
    for (auto _ : state) {
        drive(scene, frame++);
        engine.runFrame(kFrame);
        const auto start = std::chrono::steady_clock::now();
        audio->update(engine);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["plays"] = audio->activePlays();
}
BENCHMARK(BM_AudioFrameWithCars)->Arg(1)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
