/*
 * Builds a box-bodied car on four wheel colliders and drives it from `controls`. build() makes the
 * root, body, collider and wheel mounts and stores the pointers that the fixed step uses. Each
 * fixed step takes the signed forward speed, decides whether the pedals mean drive, brake or
 * reverse, then writes steering to the front wheels and torques to all four.
 */
#include "content/sandbox/SandboxPlainCar.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sky {

SandboxPlainCar& SandboxPlainCar::build(Engine& engine, const Vec3& position,
                                        float headingDegrees) {
    Engine::BuildScope scope(engine);
    GameObject& root = engine.createObject("SandboxCar");
    root.setTag("Player");
    root.transform().setPositionAndRotation(position, AngleAxis(headingDegrees, kWorldUp));

    auto& body = root.addComponent<Rigidbody>();
    body.setMass(1200.0f);
    body.setAngularDrag(0.05f);
    body.setInterpolation(true);
    body.setContinuousCollisionDetection(true);
    // Low centre of mass, as a real car's engine and floor put it: it keeps the box from
    // tipping over in every corner.
    body.setCenterOfMass(Vec3(0.0f, -0.05f, 0.05f));
    auto& box = root.addComponent<BoxCollider>();
    box.setSize(kBodySize);
    box.setCenter(kBodyCentre);

    auto& car = root.addComponent<SandboxPlainCar>();
    car.body = &body;
    // The order must match the Wheel enum, because the loop index is also the slot in `wheels`,
    // and the fixed step steers and drives by those slots.
    const Vec3 mounts[4] = {{kTrackHalf, 0.0f, kAxleFront},
                            {-kTrackHalf, 0.0f, kAxleFront},
                            {kTrackHalf, 0.0f, kAxleRear},
                            {-kTrackHalf, 0.0f, kAxleRear}};
    const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
    for (int i = 0; i < 4; ++i) {
        GameObject& m = engine.createObject(names[i], &root.transform());
        m.transform().setLocalPosition(mounts[i]);
        auto& w = m.addComponent<WheelCollider>();
        w.setRadius(kWheelRadius);
        w.setMass(20.0f);
        w.setSuspensionDistance(0.25f);
        w.setForceAppPointDistance(0.15f);
        car.wheels[i] = &w;
    }
    return car;
}

float SandboxPlainCar::forwardSpeed() const {
    if (!body) return 0.0f;
    // Projecting on the nose leaves out sideways sliding and gives a negative value when rolling
    // backwards.
    return glm::dot(body->velocity(), body->rotation() * kWorldForward);
}

void SandboxPlainCar::onFixedUpdate() {
    for (WheelCollider* w : wheels)
        if (!w) return;
    const float v = forwardSpeed();
    const float throttle = controls.vertical > 0.0f ? controls.vertical : 0.0f;
    const float pedalBack = controls.vertical < 0.0f ? -controls.vertical : 0.0f;

    float drive = throttle * motorTorque;
    float brake = 0.0f;
    if (pedalBack > 0.0f) {
        // With the default values, half back pedal at 5 m/s brakes with 900 per wheel, while at
        // 0.5 m/s it drives backwards with -0.5 * 650 * 0.6 = -195.
        if (v > reverseBelow) {
            brake = pedalBack * brakeTorque;
        } else {
            drive = -pedalBack * motorTorque * 0.6f;
        }
    }
    // Throttle while rolling backwards brakes first, as a driver expects.
    if (throttle > 0.0f && v < -reverseBelow) {
        brake = throttle * brakeTorque;
        drive = 0.0f;
    }

    // The absolute speed makes steering fade in reverse as well. At 20 m/s fade is 0.5, so full
    // lock is halfway from 32 to 9, or 20.5 degrees.
    const float fade = Clamp01(std::fabs(v) / steerFadeSpeed);
    const float steer = controls.horizontal * Lerp(steerAngleLow, steerAngleHigh, fade);
    wheels[FrontRight]->setSteerAngle(steer);
    wheels[FrontLeft]->setSteerAngle(steer);

    // Both torques are written on every step, zeros included, so a released pedal leaves no old
    // value behind. The handbrake adds to the pedal: full brake plus handbrake gives 1800 in front
    // and 5800 at the rear.
    for (int i = 0; i < 4; ++i) {
        const bool rear = i >= RearRight;
        wheels[i]->setMotorTorque(rear ? drive : 0.0f);
        float b = brake;
        if (rear && controls.handbrake) b += handbrakeTorque;
        wheels[i]->setBrakeTorque(b);
    }
}

}  // namespace sky
