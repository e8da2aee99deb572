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
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/TestCourse.h"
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

// The raycaster a user of Bullet's raycast vehicle writes: the default one tests every ray
// against the vehicle's own chassis, which the ray starts inside, and that costs about a third
// of the instructions of the whole step. This one leaves the chassis (and anything that takes no
// contacts) out before the narrow phase, as our wheels leave out their own body, and answers as the
// default does.
class ChassisSkippingRaycaster : public btVehicleRaycaster {
public:
    ChassisSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct Ray : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* chassis;
            Ray(const btVector3& a, const btVector3& b, const btCollisionObject* c)
                : ClosestRayResultCallback(a, b), chassis(c) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return o != chassis && o->hasContactResponse() &&
                       ClosestRayResultCallback::needsCollision(proxy);
            }
        };
        Ray ray(from, to, &chassis_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
        if (!body) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& chassis_;
};

// The same bodies on Bullet's raycast vehicle: the same chassis box, mass, centre of mass,
// wheel positions, spring, damper and travel, in the same world with the same ground.
struct BulletScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PhysicsWorld* world = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<ChassisSkippingRaycaster>> raycasters;  // outlive the vehicles
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    explicit BulletScene(int count) {
        TestCourseOptions o;
        o.groundTriangles = 20000;
        buildTestCourse(*engine, o);
        world = engine->system<PhysicsWorld>();
        world->step(kStep);  // binds the course's colliders
        btDiscreteDynamicsWorld& bw = world->bulletWorld();
        const TestBodyOptions b;
        tuning.m_suspensionStiffness = b.spring / b.mass;  // Bullet scales by the chassis mass
        tuning.m_suspensionDamping = b.damper / b.mass;
        tuning.m_suspensionCompression = b.damper / b.mass;
        tuning.m_maxSuspensionTravelCm = b.travel * 100.0f;
        tuning.m_frictionSlip = 1.5f;
        tuning.m_maxSuspensionForce = 1e6f;
        for (int i = 0; i < count; ++i) {
            // Bullet's chassis frame sits at the centre of mass.
            const btVector3 com(b.centerOfMass.x, b.centerOfMass.y, b.centerOfMass.z);
            auto box = std::make_unique<btBoxShape>(
                btVector3(b.chassisSize.x, b.chassisSize.y, b.chassisSize.z) * 0.5f);
            auto shape = std::make_unique<btCompoundShape>();
            btTransform local = btTransform::getIdentity();
            local.setOrigin(btVector3(b.chassisCenter.x, b.chassisCenter.y, b.chassisCenter.z) -
                            com);
            shape->addChildShape(local, box.get());
            btVector3 inertia;
            shape->calculateLocalInertia(b.mass, inertia);
            const Vec3 at = slot(i) + Vec3(0, testBodyRestHeight(b), 0);
            btTransform start = btTransform::getIdentity();
            start.setOrigin(btVector3(at.x, at.y, at.z) + com);
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform = start;
            auto body = std::make_unique<btRigidBody>(info);
            body->setActivationState(DISABLE_DEACTIVATION);
            bw.addRigidBody(body.get());
            auto raycaster = std::make_unique<ChassisSkippingRaycaster>(bw, *body);
            auto v = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
            v->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const float x = (w % 2 == 0 ? -0.5f : 0.5f) * b.track;
                const float z = (w < 2 ? 0.5f : -0.5f) * b.wheelBase;
                const btVector3 mount = btVector3(x, b.mountHeight, z) - com;
                v->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), b.travel,
                            b.wheelRadius, tuning, w < 2);
            }
            bw.addAction(v.get());
            boxes.push_back(std::move(box));
            shapes.push_back(std::move(shape));
            chassis.push_back(std::move(body));
            raycasters.push_back(std::move(raycaster));
            vehicles.push_back(std::move(v));
        }
        for (int s = 0; s < 50; ++s) step();
    }
    ~BulletScene() {
        btDiscreteDynamicsWorld& bw = world->bulletWorld();
        for (auto& v : vehicles) bw.removeAction(v.get());
        for (auto& c : chassis) bw.removeRigidBody(c.get());
    }
    std::pair<float, float> state() const {
        float v = 0, y = 0;
        for (const auto& c : chassis) {
            v += c->getLinearVelocity().length();
            y += c->getCenterOfMassPosition().y() - TestBodyOptions{}.centerOfMass.y;
        }
        return {v / static_cast<float>(chassis.size()), y / static_cast<float>(chassis.size())};
    }
    void step() {
        for (auto& v : vehicles) {
            const float speed = v->getRigidBody()->getLinearVelocity().length();
            v->setSteeringValue(kSteer * SIMD_PI / 180.0f, 0);
            v->setSteeringValue(kSteer * SIMD_PI / 180.0f, 1);
            v->applyEngineForce(cruiseTorque(speed) / 0.35f, 2);
            v->applyEngineForce(cruiseTorque(speed) / 0.35f, 3);
        }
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
