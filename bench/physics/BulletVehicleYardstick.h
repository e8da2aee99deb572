#pragma once
// Bullet's own raycast vehicle as a yardstick for our car and our physics wheels: the same
// chassis box, mass, centre of mass, wheel mounts, spring, damper and travel as the test
// body (which are the car's), added straight to a PhysicsWorld's Bullet world so it is stepped
// by the same world step, on the same ground. Benchmarks only.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "content/TestCourse.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky::bench {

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

/// Raycast vehicles of the test body's build in a PhysicsWorld's Bullet world. The world must
/// already have bound the course (one step) so the rays find the ground.
class BulletVehicles {
public:
    explicit BulletVehicles(PhysicsWorld& world) : world_(world) {
        const TestBodyOptions b;
        tuning_.m_suspensionStiffness = b.spring / b.mass;  // Bullet scales by the chassis mass
        tuning_.m_suspensionDamping = b.damper / b.mass;
        tuning_.m_suspensionCompression = b.damper / b.mass;
        tuning_.m_maxSuspensionTravelCm = b.travel * 100.0f;
        tuning_.m_frictionSlip = 1.5f;
        tuning_.m_maxSuspensionForce = 1e6f;
    }
    BulletVehicles(const BulletVehicles&) = delete;
    BulletVehicles& operator=(const BulletVehicles&) = delete;
    ~BulletVehicles() {
        btDiscreteDynamicsWorld& bw = world_.bulletWorld();
        for (auto& v : vehicles_) bw.removeAction(v.get());
        for (auto& c : chassis_) bw.removeRigidBody(c.get());
    }

    /// One vehicle resting on its wheels with its body origin (the chassis bottom's frame, as
    /// the test body's) at `at` on level ground, facing +Z.
    void add(const Vec3& at) {
        const TestBodyOptions b;
        btDiscreteDynamicsWorld& bw = world_.bulletWorld();
        // Bullet's chassis frame sits at the centre of mass.
        const btVector3 com(b.centerOfMass.x, b.centerOfMass.y, b.centerOfMass.z);
        auto box = std::make_unique<btBoxShape>(
            btVector3(b.chassisSize.x, b.chassisSize.y, b.chassisSize.z) * 0.5f);
        auto shape = std::make_unique<btCompoundShape>();
        btTransform local = btTransform::getIdentity();
        local.setOrigin(btVector3(b.chassisCenter.x, b.chassisCenter.y, b.chassisCenter.z) - com);
        shape->addChildShape(local, box.get());
        btVector3 inertia;
        shape->calculateLocalInertia(b.mass, inertia);
        btTransform start = btTransform::getIdentity();
        start.setOrigin(btVector3(at.x, at.y + testBodyRestHeight(b), at.z) + com);
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = start;
        auto body = std::make_unique<btRigidBody>(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        bw.addRigidBody(body.get());
        auto raycaster = std::make_unique<ChassisSkippingRaycaster>(bw, *body);
        auto v = std::make_unique<btRaycastVehicle>(tuning_, body.get(), raycaster.get());
        v->setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w) {
            const float x = (w % 2 == 0 ? -0.5f : 0.5f) * b.track;
            const float z = (w < 2 ? 0.5f : -0.5f) * b.wheelBase;
            const btVector3 mount = btVector3(x, b.mountHeight, z) - com;
            v->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), b.travel, b.wheelRadius,
                        tuning_, w < 2);
        }
        bw.addAction(v.get());
        boxes_.push_back(std::move(box));
        shapes_.push_back(std::move(shape));
        chassis_.push_back(std::move(body));
        raycasters_.push_back(std::move(raycaster));
        vehicles_.push_back(std::move(v));
    }

    /// Steer angle of the front wheels in degrees and drive force on each rear wheel in N.
    void drive(std::size_t i, float steerDegrees, float rearForce) {
        btRaycastVehicle& v = *vehicles_[i];
        v.setSteeringValue(steerDegrees * SIMD_PI / 180.0f, 0);
        v.setSteeringValue(steerDegrees * SIMD_PI / 180.0f, 1);
        v.applyEngineForce(rearForce, 2);
        v.applyEngineForce(rearForce, 3);
    }

    /// Puts a vehicle back at rest at `at` (as add() placed it).
    void reset(std::size_t i, const Vec3& at) {
        const TestBodyOptions b;
        btRigidBody& body = *chassis_[i];
        btTransform t = btTransform::getIdentity();
        t.setOrigin(btVector3(at.x, at.y + testBodyRestHeight(b) + b.centerOfMass.y, at.z));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        world_.bulletWorld().updateSingleAabb(&body);
        vehicles_[i]->resetSuspension();
    }

    std::size_t size() const { return vehicles_.size(); }
    const btRigidBody& chassis(std::size_t i) const { return *chassis_[i]; }
    /// m/s.
    float speed(std::size_t i) const { return chassis_[i]->getLinearVelocity().length(); }
    /// Height of the body origin (the chassis frame less the centre of mass height).
    float height(std::size_t i) const {
        return chassis_[i]->getCenterOfMassPosition().y() - TestBodyOptions{}.centerOfMass.y;
    }

private:
    PhysicsWorld& world_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::vector<std::unique_ptr<btBoxShape>> boxes_;
    std::vector<std::unique_ptr<btCompoundShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> chassis_;
    std::vector<std::unique_ptr<ChassisSkippingRaycaster>> raycasters_;  // outlive the vehicles
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
};

}  // namespace sky::bench
