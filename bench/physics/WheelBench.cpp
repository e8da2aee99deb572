// Our physics wheels against Bullet's own raycast vehicle, side by side on the shared course
// with a 20,000-triangle ground: microseconds per physics step for 1 and for 20 bodies. Both
// cast their suspension rays past their own chassis, so neither pays for testing a ray
// against the body it starts in.
//
//   bench_physics                         Google Benchmark runs of all four cases
//   bench_physics --plain ours|bullet BODIES STEPS
//                                         exactly STEPS steps after set-up, for counting
//                                         instructions under callgrind (run with two step
//                                         counts and divide the difference)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/TestCourse.h"
#include "physics/BulletVehicleYardstick.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;
constexpr float kSteer = 10.0f;  // degrees: each body circles on its own patch of ground

Vec3 slot(int i) {
    // A 5 x 4 grid 40 m apart, on open ground away from the course's features.
    return Vec3(-80.0f + 40.0f * static_cast<float>(i % 5), 0.0f,
                420.0f + 40.0f * static_cast<float>(i / 5));
}

// Rear-wheel torque holding 12 m/s.
float cruiseTorque(float speed) {
    return std::clamp((12.0f - speed) * 800.0f, -400.0f, 1500.0f);
}

struct OurScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PhysicsWorld* world = nullptr;
    std::vector<WheeledBody> bodies;

    explicit OurScene(int count) {
        TestCourseOptions o;
        o.groundTriangles = 20000;
        buildTestCourse(*engine, o);
        world = engine->system<PhysicsWorld>();
        TestBodyOptions b;  // 30 sub-steps below and above the threshold
        for (int i = 0; i < count; ++i)
            bodies.push_back(
                buildTestBody(*engine, slot(i) + Vec3(0, testBodyRestHeight(b), 0), 0.0f, b));
        for (int s = 0; s < 50; ++s) step();
    }
    /// Mean speed and height of the bodies, to see both sides really drive.
    std::pair<float, float> state() const {
        float v = 0, y = 0;
        for (const WheeledBody& b : bodies) {
            v += glm::length(b.body->velocity());
            y += b.object->transform().position().y;
        }
        return {v / static_cast<float>(bodies.size()), y / static_cast<float>(bodies.size())};
    }
    void step() {
        for (WheeledBody& b : bodies) {
            const float speed = glm::length(b.body->velocity());
            b.wheels[0]->setSteerAngle(kSteer);
            b.wheels[1]->setSteerAngle(kSteer);
            b.wheels[2]->setMotorTorque(cruiseTorque(speed));
            b.wheels[3]->setMotorTorque(cruiseTorque(speed));
        }
        world->step(kStep);
    }
};

// The same bodies on Bullet's raycast vehicle, in the same world with the same ground.
struct BulletScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PhysicsWorld* world = nullptr;
    std::unique_ptr<bench::BulletVehicles> vehicles;

    explicit BulletScene(int count) {
        TestCourseOptions o;
        o.groundTriangles = 20000;
        buildTestCourse(*engine, o);
        world = engine->system<PhysicsWorld>();
        world->step(kStep);  // binds the course's colliders
        vehicles = std::make_unique<bench::BulletVehicles>(*world);
        for (int i = 0; i < count; ++i) vehicles->add(slot(i));
        for (int s = 0; s < 50; ++s) step();
    }
    std::pair<float, float> state() const {
        float v = 0, y = 0;
        for (std::size_t i = 0; i < vehicles->size(); ++i) {
            v += vehicles->speed(i);
            y += vehicles->height(i);
        }
        const auto n = static_cast<float>(vehicles->size());
        return {v / n, y / n};
    }
    void step() {
        for (std::size_t i = 0; i < vehicles->size(); ++i)
            vehicles->drive(i, kSteer, cruiseTorque(vehicles->speed(i)) / 0.35f);
        world->step(kStep);
    }
};

template <class Scene>
void stepBench(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    // One iteration is one physics step of the whole world.
    for (auto _ : state) scene.step();
    state.counters["bodies"] = static_cast<double>(state.range(0));
}

void BM_OurWheels(benchmark::State& state) {
    stepBench<OurScene>(state);
}
void BM_BulletRaycastVehicle(benchmark::State& state) {
    stepBench<BulletScene>(state);
}

BENCHMARK(BM_OurWheels)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

template <class Scene>
int plain(int bodies, int steps) {
    Scene scene(bodies);
    for (int s = 0; s < steps; ++s) scene.step();
    const auto [speed, height] = scene.state();
    std::printf("%d steps with %d bodies: mean speed %.2f m/s, mean height %.3f m\n", steps, bodies,
                speed, height);
    return 0;
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--plain") == 0) {
        const int bodies = std::max(1, std::atoi(argv[3]));
        const int steps = std::max(0, std::atoi(argv[4]));
        if (std::strcmp(argv[2], "ours") == 0) return sky::plain<sky::OurScene>(bodies, steps);
        if (std::strcmp(argv[2], "bullet") == 0) return sky::plain<sky::BulletScene>(bodies, steps);
        std::fprintf(stderr, "bench_physics: --plain takes ours or bullet, not '%s'\n", argv[2]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
