// Brakes, anti-lock, the hold brakes and the steering, driven on the test course.
#include <gtest/gtest.h>

#include <cmath>

#include "CarRig.h"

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
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    rig.launch(50.0f);
    const float before = rig.forwardSpeed();
    rig.drive(-1.0f, 0.0f, 0.2f);
    EXPECT_TRUE(car.isBraking);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.wheel(i).brakeTorque(), 0.0f) << i;
    EXPECT_FLOAT_EQ(car.absLerpFactor, 1.0f);
    // 70 km/h x mass x 0.15 of body force is about 10.5 m/s² (plus the tyres' rolling).
    const float decel = (before - rig.forwardSpeed()) / 0.2f;
    EXPECT_GT(decel, 8.0f);
    EXPECT_LT(decel, 14.0f);

    // Near standstill the pedal goes to the wheels again.
    rig.driveUntil(-1.0f, 0.0f, 5.0f, [&] { return car.KMh < 1.0f; });
    rig.drive(-1.0f, 0.0f, 0.1f);
    if (car.currentGear >= 1) {
        EXPECT_GT(rig.wheel(0).brakeTorque(), 0.0f);
    }
}

TEST(CarBrakes, FullStopFromHundredWithAntiLockInAboutThirtyFourMetres) {
    CarRig rig(onTheStraight());
    rig.launch(100.0f);
    const Vec3 from = rig.position();
    // Held on, the pedal selects reverse once the car stands: the stop is where it stops
    // rolling forward.
    ASSERT_TRUE(rig.driveUntil(-1.0f, 0.0f, 10.0f, [&] { return rig.forwardSpeed() < 0.2f; }));
    const float distance = glm::distance(from, rig.position());
    RecordProperty("stop_distance_m", std::to_string(distance));
    EXPECT_GT(distance, 28.0f);
    EXPECT_LT(distance, 40.0f);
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
