// Brakes, anti-lock, the hold brakes and the steering, driven on the test course.
#include <gtest/gtest.h>

#include <cmath>

#include "CarRig.h"
#include "platform/core/GameObject.h"
#include "platform/render/NullRenderer.h"

namespace sky::test {
namespace {

TEST(CarBrakes, HandbrakeLocksEachHandbrakeWheelWithTwoPointFourMillionNewtonMetres) {
    CarRig rig(onTheStraight());
    rig.car().handBrakeTrue = true;
    rig.drive(0.0f, 0.0f, 0.5f);
    // 2 x 1000 x vehicleBrakingForce x mass with the defaults.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rig.wheel(i).brakeTorque(), 2.4e6f, 1e3f) << i;
    // Against the handbrake the engine revs but the car does not move.
    const Vec3 p = rig.position();
    rig.drive(1.0f, 0.0f, 2.0f);
    EXPECT_LT(glm::distance(p, rig.position()), 0.05f);
    EXPECT_GT(rig.car().rpmTorqueFactor, 1.0f);
}

TEST(CarBrakes, AntiLockBrakesTheBodyNotTheWheelsWhileMoving) {
    // A manual car in first gear, so the pedal stays a brake down to a standstill (an
    // automatic one selects reverse there).
    CarRig rig(onTheStraight([](RavoVehicleController& c) { c.automaticGears = false; }));
    RavoVehicleController& car = rig.car();
    car.startRoutine("ChangeGears", Value(1));
    rig.drive(0.0f, 0.0f, car._vehicleTorque.gearShiftTime + 0.1f);
    ASSERT_EQ(car.currentGear, 1);
    rig.launch(50.0f);
    const float before = rig.forwardSpeed();
    rig.drive(-1.0f, 0.0f, 0.2f);
    EXPECT_TRUE(car.isBraking);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.wheel(i).brakeTorque(), 0.0f) << i;
    EXPECT_FLOAT_EQ(car.absLerpFactor, 1.0f);
    // Below 70 km/h the body force is 70 x mass x 0.15 (10.5 m/s² on the body alone); the
    // rolling wheels' inertia takes about 13 % of it and the drags add a little.
    const float decel = (before - rig.forwardSpeed()) / 0.2f;
    EXPECT_GT(decel, 9.0f);
    EXPECT_LT(decel, 10.2f);

    // At a standstill the pedal goes to the wheels again and holds the car.
    ASSERT_TRUE(rig.driveUntil(-1.0f, 0.0f, 5.0f, [&] { return car.KMh < 1.0f; }));
    float shake = 0.0f;
    for (int i = 0; i < 25; ++i) {
        rig.drive(-1.0f, 0.0f, 0.02f);
        if (i >= 5) shake = std::max(shake, std::fabs(rig.forwardSpeed()));
    }
    ASSERT_EQ(car.currentGear, 1);
    EXPECT_TRUE(car.isBraking);
    const float pedalTorque =
        car._brakes.vehicleBrakingForce * static_cast<float>(car._vehicleSettings.vehicleMass);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.wheel(i).brakeTorque(), pedalTorque) << i;
    // Held, only swaying on its springs, not rocked to and fro by the body force.
    EXPECT_LT(shake, 0.05f) << "m/s";
}

// Where a car stopped by the anti-lock force alone comes to rest from `kmh`: the force of
// clamp(km/h, 70, 150) x mass x `absForce` slows the body and, through the tyres, its
// rolling wheels (each a disc of half its mass times its radius squared), with the speed
// drag and the wheels' own damping helping a little.
float antiLockStopDistance(const RavoVehicleController& car, const WheelCollider& wheel, float kmh,
                           float absForce) {
    const float m = static_cast<float>(car._vehicleSettings.vehicleMass);
    const float r = wheel.radius();
    const float wheelInertia = 0.5f * wheel.mass() * r * r;
    const float rolling = m + 4.0f * wheelInertia / (r * r);
    const float top = static_cast<float>(car._vehicleTorque.maxVelocityKMh);
    const float maxDrag = car._vehiclePhysicStabilizers.rigidbodyMaxDrag;
    const float dt = CarRig::kStep;
    float v = kmh / 3.6f, x = 0.0f;
    while (v > 0.0f) {
        const float k = v * 3.6f;
        const float force =
            Clamp(k, 70.0f, 150.0f) * m * absForce + 4.0f * wheel.wheelDampingRate() * v / (r * r);
        v -= force / rolling * dt;
        v *= 1.0f - Clamp(k / top * 0.2f, 0.001f, maxDrag) * dt;
        x += std::max(v, 0.0f) * dt;
    }
    return x;
}

TEST(CarBrakes, FullStopFromHundredByTheAntiLockForceAlone) {
    // A manual car in neutral: no engine brake and no drive, and the pedal's torque never
    // reaches the wheels while the car moves, so only the anti-lock force of 0.15 x mass x
    // speed stops it (about 15 m/s² at 100 km/h, 10.5 m/s² from 70 km/h down).
    CarRig rig(onTheStraight([](RavoVehicleController& c) { c.automaticGears = false; }));
    RavoVehicleController& car = rig.car();
    ASSERT_EQ(car.currentGear, 0);
    rig.launch(100.0f);
    const Vec3 from = rig.position();
    float wheelBrake = 0.0f;
    ASSERT_TRUE(rig.driveUntil(-1.0f, 0.0f, 10.0f, [&] {
        if (car.KMh > 2.0f)
            for (int i = 0; i < 4; ++i)
                wheelBrake = std::max(wheelBrake, rig.wheel(i).brakeTorque());
        return rig.forwardSpeed() < 0.2f;
    }));
    const float distance = glm::distance(from, rig.position());
    RecordProperty("stop_distance_m", std::to_string(distance));
    EXPECT_EQ(wheelBrake, 0.0f) << "the wheels roll free while the body is braked";
    EXPECT_EQ(car.currentEngineBrakeLerpValue, 0.0f);
    // About 36 m: the force alone would stop the body in 33.4 m, the rolling wheels add their
    // inertia (15 % more to slow) and the drags take a little off.
    EXPECT_NEAR(distance, antiLockStopDistance(car, rig.wheel(0), 100.0f, 0.15f), 0.6f);
}

TEST(CarBrakes, ParkedCarsHoldGrowsEveryStep) {
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    car.ExitTheVehicle();
    EXPECT_TRUE(car.handBrakeTrue) << "an automatic car is left with its handbrake on";
    rig.frames(3);
    float last = rig.wheel(0).brakeTorque();
    for (int i = 0; i < 20; ++i) {
        rig.frames(1);
        const float now = rig.wheel(0).brakeTorque();
        // F x m x step x 100 = 2400 N·m a step with the defaults.
        EXPECT_NEAR(now - last, 2400.0f, 1.0f) << i;
        last = now;
    }
    EXPECT_FALSE(car.theEngineIsRunning) << "nobody drives: the engine stops";
}

TEST(CarBrakes, DrivenCarAtRestGetsTheLowRpmHold) {
    CarRig rig(onTheStraight());
    rig.drive(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(rig.car().brakingAuto);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rig.wheel(i).brakeTorque(), 6000.0f, 1.0f) << i;
}

TEST(CarSteering, SpeedLimitsTheSteerAngle) {
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    rig.launch(108.0f);  // 30 m/s
    rig.drive(0.0f, -1.0f, 0.4f);
    // asin(3 / (30 x 0.5)) = 11.5°, or the slide angle if larger (the turn makes one of a
    // degree or two); never the full 25°.
    EXPECT_NEAR(car.finalAngleDegress, -11.5f, 2.5f);
    EXPECT_NEAR(car.mainWheel(0)->steerAngle(), car.finalAngleDegress, 1e-4f);
    EXPECT_EQ(car.mainWheel(2)->steerAngle(), 0.0f) << "the rear wheels do not steer";
}

TEST(CarSteering, CounterSteersIntoASlide) {
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    rig.launch(50.0f);
    // The body slides 10° to the right of where the car points.
    const Vec3 fwd = car.transform().forward();
    rig.body().setVelocity(AngleAxis(10.0f, kWorldUp) * fwd * (50.0f / 3.6f));
    rig.drive(0.0f, 0.0f, 0.02f);
    // assist = slide x steeringAssist (0.7): the wheels turn into the slide.
    EXPECT_GT(car.finalAngleDegress, 4.0f);
    EXPECT_LT(car.finalAngleDegress, 8.0f);
}

TEST(CarSteering, OnlyACarSomeoneCanSeeTurnsItsSteeringWheelObject) {
    DriveSceneOptions options = onTheStraight();
    options.extraCars = 1;
    CarRig rig(options);  // headless: nothing draws
    ASSERT_TRUE(rig.built);
    RavoVehicleController& player = rig.car();
    RavoVehicleController& ai = *rig.scene.cars.at(1);
    driveByAi(ai);
    Transform& aiVolant = ai._steeringWheel.steeringWheelObject->transform();
    Transform& playerVolant = player._steeringWheel.steeringWheelObject->transform();
    const Quat aiRest = aiVolant.localRotation();
    const Quat playerRest = playerVolant.localRotation();
    const Vec3 tilt = aiVolant.localEulerAngles();
    auto shown = [&](const RavoVehicleController& car) {
        const VolantSettingsClass& st = car._steeringWheel;
        return QuatFromEuler(
            Vec3(tilt.x, tilt.y,
                 car.volantStartRotation + car.angleVolantIntern * st.numberOfTurns * 360.0f));
    };
    for (int i = 0; i < 25; ++i) {
        ai.AISettings.AIVerticalInput = 0.5f;
        ai.AISettings.AIHorizontalInput = 1.0f;
        rig.setInputs(0.5f, 1.0f);
        rig.frames(1);
    }
    // Both keep the steering position; only the player's car shows it.
    ASSERT_GT(ai.angleVolantIntern, 0.5f);
    ASSERT_GT(player.angleVolantIntern, 0.5f);
    EXPECT_GT(AngleBetween(playerVolant.localRotation(), playerRest), 45.0f);
    EXPECT_LT(AngleBetween(playerVolant.localRotation(), shown(player)), 0.01f);
    EXPECT_EQ(aiVolant.localRotation(), aiRest);
    // Once something draws, the AI car's object turns to the position it kept.
    rig.engine.addSystem<NullRenderer>();
    ai.AISettings.AIHorizontalInput = 1.0f;
    rig.frames(1);
    EXPECT_LT(AngleBetween(aiVolant.localRotation(), shown(ai)), 0.01f);
}

TEST(CarSteering, BlinkerSwitchedOnByHandCancelsAfterTheTurn) {
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    car.rightBlinkersOn = true;
    car.disableBlinkers1 = true;
    rig.drive(0.0f, 1.0f, 0.5f);
    EXPECT_TRUE(car.rightBlinkersOn);
    rig.drive(0.0f, 0.0f, 0.5f);
    EXPECT_FALSE(car.rightBlinkersOn);
    EXPECT_FALSE(car.disableBlinkers1 || car.disableBlinkers2);

    // Hazard lights are never cancelled by the steering.
    car.rightBlinkersOn = car.leftBlinkersOn = car.alertOn = true;
    rig.drive(0.0f, 1.0f, 0.5f);
    rig.drive(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(car.rightBlinkersOn && car.leftBlinkersOn);
}

TEST(CarSteering, DamagedCarPullsToOneSide) {
    CarRig rig(onTheStraight([](RavoVehicleController& c) { c._damage.affectVolant = true; }));
    RavoVehicleController& car = rig.car();
    EXPECT_GE(std::fabs(car.volantDistortion), 0.025f);
    EXPECT_LE(std::fabs(car.volantDistortion), 0.1f);
    car.volantDistortion = 0.05f;
    car.vehicleLife = car._damage.damageSupported / 3.0f;
    rig.drive(0.0f, 0.0f, 0.1f);
    EXPECT_NEAR(car.volantDir_horizontalInput, 0.15f, 1e-4f);
    car.vehicleLife = car._damage.damageSupported;
    rig.drive(0.0f, 0.0f, 0.1f);
    EXPECT_EQ(car.volantDir_horizontalInput, 0.0f);
}

}  // namespace
}  // namespace sky::test
