/*
 * Builds an engine holding the test course and gives the physics tests short ways to put a wheeled
 * body on it, advance time in fixed steps and work the wheels. A test makes a CourseRig, adds
 * bodies through it, sets torque, brake or steering, steps, and then reads the results.
 */
#pragma once
// A scene with the shared test course and the helpers the physics tests share.
#include <cmath>
#include <memory>

#include "content/TestCourse.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sky::test {

struct CourseRig {
    explicit CourseRig(const TestCourseOptions& options = {})
        : engine(std::make_unique<Engine>()),
          course(buildTestCourse(*engine, options)),
          world(*engine->system<PhysicsWorld>()) {}

    /// The test body resting height above `ground` at `at` (x, z), facing `heading`.
    WheeledBody body(const Vec3& at, float heading = 0.0f, const TestBodyOptions& o = {}) {
        return buildTestBody(*engine, at + Vec3(0.0f, testBodyRestHeight(o), 0.0f), heading, o);
    }
    void steps(int n) { engine->runPhysicsSteps(n); }
    void seconds(float s) {
        // Rounds to the nearest step: 1.5 s at 0.02 s gives 75 steps even if the float quotient
        // falls just under 75.
        steps(static_cast<int>(std::lround(s / engine->time().fixedDeltaTime)));
    }
    float dt() const { return engine->time().fixedDeltaTime; }

    // Declared first because members are built in this order, and both the course and the world
    // reference need the engine.
    std::unique_ptr<Engine> engine;
    TestCourse course;
    PhysicsWorld& world;
};

inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline int groundedWheels(const WheeledBody& b) {
    int n = 0;
    for (WheelCollider* w : b.wheels) n += w->isGrounded() ? 1 : 0;
    return n;
}

// Wheels 0 and 1 take the front torque, 2 and 3 the rear, though the rear comes first in the
// parameters.
inline void setMotor(const WheeledBody& b, float rear, float front = 0.0f) {
    b.wheels[0]->setMotorTorque(front);
    b.wheels[1]->setMotorTorque(front);
    b.wheels[2]->setMotorTorque(rear);
    b.wheels[3]->setMotorTorque(rear);
}

inline void setBrake(const WheeledBody& b, float torque) {
    for (WheelCollider* w : b.wheels) w->setBrakeTorque(torque);
}

inline void setSteer(const WheeledBody& b, float degrees) {
    b.wheels[0]->setSteerAngle(degrees);
    b.wheels[1]->setSteerAngle(degrees);
}

}  // namespace sky::test
