// The engine, the gearbox and the drive torque, driven on the test course.
#include <gtest/gtest.h>

#include <cmath>

#include "CarRig.h"
#include "vehicle/DrivingFormulas.h"

namespace sky::test {
namespace {

TEST(CarDrivetrain, EngineStartsAfterItsDelayThenFirstGearPullsAway) {
    CarRig rig(onTheStraight([](RavoVehicleController& c) { c._vehicleSettings.startOn = false; }));
    RavoVehicleController& car = rig.car();
    rig.seconds(0.5f);
    ASSERT_FALSE(car.theEngineIsRunning);
    const Vec3 before = rig.position();

    // The player's half pedal does not start the engine: it must be more than half.
    rig.drive(0.5f, 0.0f, 0.3f);
    EXPECT_TRUE(car.youCanCall);
    EXPECT_FALSE(car.theEngineIsRunning);

    int frames = 0;
    ASSERT_TRUE(rig.driveUntil(1.0f, 0.0f, 5.0f, [&] {
        ++frames;
        return car.theEngineIsRunning;
    }));
    const float delay = frames * CarRig::kStep;
    EXPECT_NEAR(delay, car._vehicleSettings.delayToStartTheEngine, 0.05f);
    const Vec3 moved = rig.position() - before;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f) << "no torque before the engine runs";
    EXPECT_EQ(car.currentGear, 1);
    rig.drive(1.0f, 0.0f, 1.0f);
    EXPECT_GT(rig.forwardSpeed(), 2.0f);
    EXPECT_GT(car.mainWheel(2)->motorTorque(), 0.0f);
}

TEST(CarDrivetrain, AutomaticShiftsAtTheGearBandsAndHoldsTopSpeed) {
    // From the south edge of the ground up the whole clear run along x = 0: 1.2 km.
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart + Vec3(0.0f, 0.0f, -440.0f);
        heading = 0.0f;
    };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    const TorqueAdjustmentClass& t = car._vehicleTorque;
    float upshiftAt = -1;
    int lastGear = car.currentGear;
    bool shifting = false;
    float top = 0;
    rig.driveUntil(1.0f, 0.0f, 40.0f, [&] {
        if (car.changinGearsAuto && !shifting && car.currentGear == 1 && upshiftAt < 0)
            upshiftAt = car.KMh;
        shifting = car.changinGearsAuto;
        EXPECT_GE(car.currentGear, lastGear) << "no downshift under full throttle";
        lastGear = car.currentGear;
        top = std::max(top, car.KMh);
        // Room left to stop before the ground ends.
        return rig.position().z >
               rig.scene.course.highSpeedStart.z + rig.scene.course.highSpeedLength - 150.0f;
    });
    // Just above 26 + 22.75 km/h with the defaults.
    EXPECT_GT(upshiftAt, 48.75f);
    EXPECT_LT(upshiftAt, 49.75f);
    EXPECT_GT(top, 100.0f);
    EXPECT_LT(top, t.maxVelocityKMh * 1.03f);
    EXPECT_GT(car.KMh, t.maxVelocityKMh * 0.97f) << "top speed held";

    // Braking back down: second gear gives way to first below 52 - 26 km/h.
    float downshiftAt = -1;
    shifting = car.changinGearsAuto;
    rig.driveUntil(-0.8f, 0.0f, 30.0f, [&] {
        if (car.changinGearsAuto && !shifting && car.currentGear == 2) downshiftAt = car.KMh;
        shifting = car.changinGearsAuto;
        return car.currentGear == 1 || car.KMh < 5.0f;
    });
    EXPECT_LT(downshiftAt, 26.0f);
    EXPECT_GT(downshiftAt, 24.0f);
}

TEST(CarDrivetrain, UnderFullThrottleEachUpshiftComesAtItsSpeedThreshold) {
    // The same 1.2 km run at full throttle, watched gear by gear: the kick-up rule changes
    // gear one shift time after the speed passes the gear's threshold, so the car never
    // reaches the top of a gear's band, where the engine brake would hold it back.
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart + Vec3(0.0f, 0.0f, -440.0f);
        heading = 0.0f;
    };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    const TorqueAdjustmentClass& t = car._vehicleTorque;
    ASSERT_EQ(t.numberOfGears, 7);
    constexpr int kGears = 7;
    double crossedAt[kGears + 1], shiftedAt[kGears + 1];
    float fastestIn[kGears + 1];
    for (int g = 0; g <= kGears; ++g) crossedAt[g] = shiftedAt[g] = -1, fastestIn[g] = 0;
    int gear = car.currentGear;
    float fastest = 0, worstDrop = 0, engineBrake = 0;
    rig.driveUntil(1.0f, 0.0f, 40.0f, [&] {
        const double now = rig.engine.time().time;
        const int g = car.currentGear;
        if (g >= 1 && g <= kGears) {
            fastestIn[g] = std::max(fastestIn[g], car.KMh);
            if (crossedAt[g] < 0 && car.KMh > upshiftSpeed(t, g)) crossedAt[g] = now;
        }
        if (g == gear + 1 && gear >= 1) shiftedAt[gear] = now;
        gear = g;
        fastest = std::max(fastest, car.KMh);
        worstDrop = std::max(worstDrop, fastest - car.KMh);
        engineBrake = std::max(engineBrake, std::fabs(car.currentEngineBrakeLerpValue));
        return car.KMh > t.maxVelocityKMh - 1.0f;
    });
    ASSERT_EQ(car.currentGear, kGears) << "top speed in top gear";
    for (int g = 1; g < kGears; ++g) {
        ASSERT_GE(crossedAt[g], 0.0) << "gear " << g;
        ASSERT_GE(shiftedAt[g], crossedAt[g]) << "gear " << g;
        // One shift time, give or take the frame the sequence resumes in.
        EXPECT_NEAR(shiftedAt[g] - crossedAt[g], t.gearShiftTime + 0.02, 0.03) << "gear " << g;
        EXPECT_LT(fastestIn[g], gearBand(t, g).hi * car._brakes.speedFactorEngineBrake)
            << "gear " << g << " ran to the top of its band";
    }
    EXPECT_LT(engineBrake, 1.0f) << "the engine brake never acts under full throttle";
    // Only the torque dip of a shift costs a little speed to the drag.
    EXPECT_LT(worstDrop, 1.0f) << "slowed under full throttle";
}

TEST(CarDrivetrain, RevvingInNeutralBuildsTheLaunchBonus) {
    CarRig rig(onTheStraight([](RavoVehicleController& c) { c.automaticGears = false; }));
    RavoVehicleController& car = rig.car();
    ASSERT_EQ(car.currentGear, 0);
    rig.drive(1.0f, 0.0f, 3.0f);
    const float S = car._sounds.speedOfEngineSound;
    EXPECT_FLOAT_EQ(car.pitchAUDforRPM, std::min(0.85f + 0.8f * S, S));
    EXPECT_GT(car.rpmTorqueFactor, 0.95f * car._vehicleTorque.rpmAffectsTheTorque);
    EXPECT_NEAR(car._vehicleSettings.vehicleRPMValue, car._vehicleSettings.maxVehicleRPM, 100.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.mainWheel(i)->motorTorque(), 0.0f) << i;

    // First gear with the pedal still down: the player's torque carries the bonus. The last
    // wheel in order (rear left) sees the shared smoothed torque as it ends the step.
    car.startRoutine("ChangeGears", Value(1));
    rig.drive(1.0f, 0.0f, car._vehicleTorque.gearShiftTime + 0.04f);
    ASSERT_EQ(car.currentGear, 1);
    const float gearFactor = 1.0f;  // first gear loses nothing
    const float expected =
        gearFactor * car.lastKnownTorque * car.vehicleScale * (1.0f + car.rpmTorqueFactor);
    // The bonus fades a little every frame once in gear: a few per cent between the step
    // that used it and now.
    EXPECT_NEAR(car.mainWheel(3)->motorTorque(), expected, std::fabs(expected) * 0.04f + 1.0f);
    EXPECT_GT(car.rpmTorqueFactor, 1.0f);
}

TEST(CarDrivetrain, ReverseOnTheBrakePedalWhenAutomaticAndOnTheThrottleWhenManual) {
    {
        CarRig rig(onTheStraight());
        rig.drive(-1.0f, 0.0f, 2.0f);
        EXPECT_EQ(rig.car().currentGear, -1);
        EXPECT_LT(rig.forwardSpeed(), -1.0f);
        EXPECT_LT(rig.car().mainWheel(2)->motorTorque(), 0.0f);
    }
    {
        CarRig rig(onTheStraight([](RavoVehicleController& c) { c.automaticGears = false; }));
        rig.car().startRoutine("ChangeGears", Value(-1));
        rig.drive(0.0f, 0.0f, 0.5f);
        ASSERT_EQ(rig.car().currentGear, -1);
        rig.drive(1.0f, 0.0f, 2.0f);
        EXPECT_LT(rig.forwardSpeed(), -1.0f);
        // The brake pedal of a manual car in reverse brakes; it never drives.
        rig.drive(-1.0f, 0.0f, 2.0f);
        EXPECT_GT(rig.forwardSpeed(), -0.5f);
    }
}

TEST(CarDrivetrain, StartsOnThrottleAboveTheDriversThreshold) {
    // The AI's light touch starts the engine; the same touch from the player does not.
    for (const bool ai : {false, true}) {
        DriveSceneOptions o = onTheStraight([ai](RavoVehicleController& c) {
            c._vehicleSettings.startOn = false;
            c.AISettings._enableTheUseOfAI = ai;
        });
        o.autopilot = false;
        CarRig rig(o);
        RavoVehicleController& car = rig.car();
        if (ai) {
            car.ExitTheVehicle();
            car.handBrakeTrue = false;
            car.AISettings.AIIsActive = true;
            car.AISettings.AIVerticalInput = 0.3f;
            rig.frames(2);
            ASSERT_EQ(car._vehicleState, RavoVehicleController::ControlState::isAI);
            rig.seconds(2.0f);
        } else {
            rig.drive(0.3f, 0.0f, 2.0f);
        }
        EXPECT_EQ(car.theEngineIsRunning, ai) << (ai ? "AI" : "player");
    }
}

}  // namespace
}  // namespace sky::test
