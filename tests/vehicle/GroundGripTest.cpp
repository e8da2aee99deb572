// Grip and torque share by ground kind, and the suspension height, on the test course.
#include <gtest/gtest.h>

#include "CarRig.h"

namespace sky::test {
namespace {

struct Spot {
    const char* name;
    std::function<Vec3(const TestCourse&)> where;
    float forward, sideways, torque;  ///< expected grip and torque share
};

// The car's grounds on the course: gravel by tag, ice by material, the terrain's dirt layer
// by texture index; anything else takes the standard stiffnesses and full torque.
const Spot kSpots[] = {
    {"asphalt", [](const TestCourse& c) { return c.start; }, 1.5f, 0.8f, 1.0f},
    {"gravel", [](const TestCourse& c) { return c.gravelCenter; }, 1.0f, 0.7f, 0.8f},
    {"ice", [](const TestCourse& c) { return c.iceCenter; }, 0.3f, 0.25f, 0.4f},
    {"terrain dirt (west)",
     [](const TestCourse& c) { return c.terrainCenter + Vec3(-12.0f, 0.5f, 0.0f); }, 1.1f, 0.9f,
     0.9f},
    {"terrain grass (east)",
     [](const TestCourse& c) { return c.terrainCenter + Vec3(12.0f, 0.5f, 0.0f); }, 1.5f, 0.8f,
     1.0f},
};

float torqueShare(const RavoVehicleController& car) {
    // What the rear left wheel got, over what it would get on a ground of full share.
    const float dg = car._vehicleTorque.decreaseTorqueByGear;
    const float gear = Clamp(1.0f + dg - dg * std::abs(car.currentGear), 0.3f, 1.0f);
    const float full = car.lastKnownTorque * car.vehicleScale * gear * (1.0f + car.rpmTorqueFactor);
    return full != 0.0f ? car.mainWheel(3)->motorTorque() / full : 0.0f;
}

TEST(CarGround, GripAndTorqueShareFollowTheGroundUnderEachWheel) {
    for (const Spot& spot : kSpots) {
        DriveSceneOptions o;
        o.place = [&](const TestCourse& c, Vec3& p, float& heading) {
            p = spot.where(c) + Vec3(0.0f, 0.3f, 0.0f);
            heading = 0.0f;
        };
        CarRig rig(o);
        RavoVehicleController& car = rig.car();
        // Grip is only chosen while the car rolls.
        rig.drive(0.6f, 0.0f, 1.0f);
        ASSERT_GT(car.KMh, 1.0f) << spot.name;
        ASSERT_TRUE(car.wheelTEIsGrounded) << spot.name;
        EXPECT_FLOAT_EQ(car.mainWheel(3)->forwardFriction().stiffness, spot.forward) << spot.name;
        EXPECT_FLOAT_EQ(car.mainWheel(3)->sidewaysFriction().stiffness, spot.sideways) << spot.name;
        EXPECT_NEAR(torqueShare(car), spot.torque, 0.03f) << spot.name;
    }
}

TEST(CarGround, TheFirstMatchingEntryWins) {
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.gravelCenter + Vec3(0.0f, 0.3f, 0.0f);
        heading = 0.0f;
    };
    o.tune = [](RavoVehicleController& c) {
        GroundFrictionSubClass first;
        first.groundTag = "Gravel";
        first.forwardFriction = 0.6f;
        first.sidewaysFriction = 0.5f;
        first.torqueInThisGround = 0.5f;
        c._groundFriction.grounds.insert(c._groundFriction.grounds.begin(), first);
    };
    CarRig rig(o);
    rig.drive(0.6f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(rig.wheel(0).forwardFriction().stiffness, 0.6f);
    EXPECT_FLOAT_EQ(rig.wheel(0).sidewaysFriction().stiffness, 0.5f);
    EXPECT_NEAR(torqueShare(rig.car()), 0.5f, 0.03f);
}

TEST(CarGround, DetectionModeLimitsHowGroundsAreRecognised) {
    // Matching by tag only: the ice (a material) is no longer recognised.
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.iceCenter + Vec3(0.0f, 0.3f, 0.0f);
        heading = 0.0f;
    };
    o.tune = [](RavoVehicleController& c) { c._groundDetection = GroundDetectionMode::Tag; };
    CarRig rig(o);
    rig.drive(0.6f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(rig.wheel(0).forwardFriction().stiffness, 1.5f);
}

TEST(CarSuspension, RideHeightMovesToTheChosenTravelAtOneMetrePerSecond) {
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) { c._suspension.vehicleCustomHeights = {0.4f}; };
    CarRig rig(o);
    // The rig has already driven a second: the travel reached 0.4 long ago.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.wheel(i).suspensionDistance(), 0.4f);

    DriveSceneOptions parked = o;
    CarRig fresh(parked);
    fresh.car().ExitTheVehicle();
    for (int i = 0; i < 4; ++i) fresh.wheel(i).setSuspensionDistance(0.25f);
    fresh.frames(3);
    EXPECT_FLOAT_EQ(fresh.wheel(0).suspensionDistance(), 0.25f) << "nobody drives: not updated";
    fresh.car().EnterInVehicle(true);
    fresh.frames(5);
    EXPECT_NEAR(fresh.wheel(0).suspensionDistance(), 0.35f, 1e-4f);
    fresh.frames(3);  // 0.15 s of 0.02 s steps, and one more
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(fresh.wheel(i).suspensionDistance(), 0.4f);
}

}  // namespace
}  // namespace sky::test
