// Stability aids, drags and downforce, and the car's behaviour through a curve and a jump.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "CarRig.h"
#include "support/TestSupport.h"

namespace sky::test {
namespace {

TEST(CarStability, CoastingDragStartsTwoSecondsAfterThePedalIsReleased) {
    // Two cars rolling at 50 km/h with no pedal, one of them without the coasting drag: 2 s
    // after the release the drag (airDrag x mass = 600 N, 0.3 m/s²) sets them apart.
    float speed[2];
    float at2s[2];
    for (int i = 0; i < 2; ++i) {
        CarRig rig(onTheStraight([i](RavoVehicleController& c) {
            if (i == 1) c._vehiclePhysicStabilizers.airDrag = 0.0f;
        }));
        rig.launch(50.0f);
        rig.drive(0.01f, 0.0f, 0.02f);  // a touch of the pedal restarts the 2 s
        rig.drive(0.0f, 0.0f, 1.9f);
        at2s[i] = rig.forwardSpeed();
        rig.drive(0.0f, 0.0f, 2.1f);
        speed[i] = rig.forwardSpeed();
    }
    EXPECT_NEAR(at2s[1] - at2s[0], 0.0f, 0.02f) << "no drag in the first 2 s";
    EXPECT_NEAR(speed[1] - speed[0], 0.3f * 2.0f, 0.15f);
}

TEST(CarStability, SpeedDragFollowsTheSpeed) {
    CarRig rig(onTheStraight());
    rig.launch(100.0f);
    rig.frames(2);
    // 100 / 200 x 0.2 = 0.1, held to the 0.025 ceiling.
    EXPECT_FLOAT_EQ(rig.body().drag(), 0.025f);
    rig.launch(10.0f);
    rig.frames(1);
    // A step uses the speed of the latest frame update.
    const float kmh = rig.car().KMh;
    rig.frames(1);
    EXPECT_NEAR(rig.body().drag(), kmh / 200.0f * 0.2f, 1e-6f);
}

// Dropped from height with a 30° roll: only the player's car is righted in the air.
TEST(CarStability, AirControlRightsOnlyThePlayersCar) {
    float rollAfter[2];
    for (int ai = 0; ai < 2; ++ai) {
        CarRig rig(onTheStraight(
            [ai](RavoVehicleController& c) { c.AISettings._enableTheUseOfAI = ai == 1; }));
        RavoVehicleController& car = rig.car();
        if (ai) {
            car.ExitTheVehicle();
            car.EnterInVehicle(false);
        }
        rig.seconds(2.0f);
        const float downforce = car.downForceFixedUpdateRef;
        // vehicleDownForce x mass on level ground.
        EXPECT_NEAR(downforce, 2000.0f, 100.0f);
        rig.body().teleport(rig.position() + Vec3(0.0f, 25.0f, 0.0f),
                            AngleAxis(30.0f, kWorldForward));
        rig.body().setVelocity(Vec3(0.0f));
        rig.body().setAngularVelocity(Vec3(0.0f));
        rig.frames(20);  // 0.4 s, still far above the ground
        ASSERT_EQ(car.groundedWheels, 0);
        // Downforce decays at 2.5 per second in the air: 0.95^20 of it is left (give or take
        // the step on which the teleport is first seen).
        EXPECT_NEAR(car.downForceFixedUpdateRef, downforce * std::pow(0.95f, 20.0f), 60.0f);
        rollAfter[ai] =
            std::asin(Clamp(glm::dot(car.transform().right(), kWorldUp), -1.0f, 1.0f)) * kRad2Deg;
    }
    EXPECT_LT(std::fabs(rollAfter[0]), 20.0f) << "the player's car is righted";
    EXPECT_NEAR(std::fabs(rollAfter[1]), 30.0f, 1.0f) << "the AI's car is left alone";
}

// Distance from a point to a polyline, in the ground plane.
float offPath(const Vec3& p, const std::vector<Vec3>& path) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a(path[i].x, path[i].z), b(path[i + 1].x, path[i + 1].z), q(p.x, p.z);
        const Vec2 ab = b - a;
        const float t = Clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::distance(q, a + ab * t));
    }
    return best;
}

TEST(CarStability, NinetyDegreeCurveAtSixtyStaysOnTheRoad) {
    // A clear corner of the course: north, then a right-hand quarter circle of 40 m radius,
    // then east.
    const Vec3 start(-220.0f, 0.0f, 420.0f);
    std::vector<Vec3> road;
    for (float z = 420.0f; z < 550.0f; z += 5.0f) road.emplace_back(-220.0f, 0.0f, z);
    for (int i = 0; i <= 30; ++i) {
        const float a = static_cast<float>(i) / 30.0f * kPi * 0.5f;
        road.emplace_back(-180.0f - 40.0f * std::cos(a), 0.0f, 550.0f + 40.0f * std::sin(a));
    }
    for (float x = -175.0f; x <= -80.0f; x += 5.0f) road.emplace_back(x, 0.0f, 590.0f);

    DriveSceneOptions o;
    o.start = start;
    o.headingDegrees = 0.0f;
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    rig.launch(60.0f);
    float worst = 0.0f;
    float minSpeed = 1e9f;
    bool throughTheCorner = false;
    for (int i = 0; i < 20 * 50 && !throughTheCorner; ++i) {
        // A plain driver: aim at the road 10 m ahead, hold 60 km/h.
        const Vec3 p = rig.position();
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < road.size(); ++k)
            if (glm::distance(p, road[k]) < glm::distance(p, road[nearest])) nearest = k;
        const Vec3 aim = road[std::min(nearest + 2, road.size() - 1)];
        Vec3 to = aim - p;
        to.y = 0.0f;
        Vec3 fwd = car.transform().forward();
        fwd.y = 0.0f;
        const float angle = SignedAngle(fwd, to, kWorldUp);
        const float pedal = Clamp((60.0f - car.KMh) * 0.2f, -0.3f, 1.0f);
        rig.setInputs(pedal, Clamp(angle / 10.0f, -1.0f, 1.0f));
        rig.frames(1);
        if (p.z > 560.0f) minSpeed = std::min(minSpeed, car.KMh);
        worst = std::max(worst, offPath(rig.position(), road));
        ASSERT_GT(car.transform().up().y, 0.8f) << "tipping at step " << i;
        throughTheCorner = p.x > -120.0f;
    }
    EXPECT_TRUE(throughTheCorner);
    EXPECT_LT(worst, 3.0f) << "a 7 m road";
    EXPECT_GT(minSpeed, 50.0f) << "taken at speed";
    EXPECT_NEAR(car.transform().eulerAngles().y, 90.0f, 10.0f);
}

TEST(CarStability, JumpFromTheRampAtEightyLandsOnTheWheels) {
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.rampApproach;
        heading = 0.0f;
    };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    rig.launch(80.0f);
    bool flew = false;
    float takeoffZ = 0, landingZ = 0, landingX = 0, landingHeading = 0;
    for (int i = 0; i < 6 * 50; ++i) {
        rig.setInputs(Clamp((80.0f - car.KMh) * 0.2f, 0.0f, 1.0f), 0.0f);
        rig.frames(1);
        ASSERT_TRUE(IsFinite(rig.position()));
        if (car.groundedWheels == 0 && !flew && rig.position().z > rig.scene.course.rampLip.z - 5) {
            flew = true;
            takeoffZ = rig.position().z;
        }
        if (flew && landingZ == 0 && car.groundedWheels > 0) {
            landingZ = rig.position().z;
            landingX = rig.position().x;
            landingHeading = DeltaAngle(0.0f, car.transform().eulerAngles().y);
        }
    }
    ASSERT_TRUE(flew) << "the ramp throws the car";
    EXPECT_GT(landingZ - takeoffZ, 5.0f);
    EXPECT_EQ(car.groundedWheels, 4);
    EXPECT_GT(car.transform().up().y, 0.97f) << "on its wheels";
    // Straight off the 8 m wide ramp and straight down onto the road.
    EXPECT_LT(std::fabs(landingX - rig.scene.course.rampApproach.x), 3.0f);
    EXPECT_LT(std::fabs(landingHeading), 5.0f);
}

TEST(CarStability, LandedAtFullThrottleTheCarSettlesOnItsWheels) {
    // Full throttle from the course's start, a short steer onto the kicker, then straight on
    // with the pedal held: a flight at about 120 km/h and a landing that it keeps driving
    // away from, up through 140 - 200 km/h.
    const std::string drive = tempDir("full_throttle_jump") + "/jump.txt";
    std::ofstream(drive) << "# time vertical horizontal handbrake\n"
                            "0    1 0   0\n"
                            "1.0  1 0.3 0\n"
                            "1.6  1 0   0\n"
                            "14   1 0   0\n";
    DriveSceneOptions o;
    o.driveFile = drive;
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    int airborneRun = 0, longestFlight = 0;
    double landedAt = -1, lastHop = 0;
    int airborneAfter = 0, stepsAfter = 0;
    float low = 1e9f, high = -1e9f, slowest = 1e9f, fastest = 0;
    while (rig.engine.time().time < 14.0) {
        rig.frames(1);
        ASSERT_TRUE(IsFinite(rig.position()));
        const double now = rig.engine.time().time;
        const bool allUp = car.groundedWheels == 0;
        airborneRun = allUp ? airborneRun + 1 : 0;
        longestFlight = std::max(longestFlight, airborneRun);
        // The landing: every wheel down again after a flight of half a second or more.
        if (landedAt < 0 && longestFlight >= 25 && car.groundedWheels == 4) landedAt = now;
        // The last step, counted from the landing, on which a wheel was off the ground.
        if (landedAt >= 0 && car.groundedWheels < 4) lastHop = now - landedAt;
        if (landedAt < 0 || now < landedAt + 1.5) continue;
        ++stepsAfter;
        airborneAfter += allUp ? 1 : 0;
        low = std::min(low, rig.position().y);
        high = std::max(high, rig.position().y);
        slowest = std::min(slowest, car.KMh);
        fastest = std::max(fastest, car.KMh);
    }
    ASSERT_GE(landedAt, 0.0) << "the kicker throws the car";
    ASSERT_GT(stepsAfter, 200) << "landed early enough to watch it drive on";
    RecordProperty("height_spread_m", std::to_string(high - low));
    RecordProperty("airborne_steps_after", airborneAfter);
    RecordProperty("last_wheel_off_after_landing_s", std::to_string(lastHop));
    EXPECT_EQ(car.verticalInput, 1.0f) << "the pedal is held to the end";
    // Watched from below 160 km/h to above 190 km/h, where the car used to hop.
    EXPECT_LT(slowest, 160.0f);
    EXPECT_GT(fastest, 190.0f);
    // A landed car is back on all four wheels within a second, as a real car is.
    EXPECT_LT(lastHop, 1.0) << "s after the landing, a wheel was still leaving the ground";
    EXPECT_LE(airborneAfter, 3) << "of " << stepsAfter << " steps";
    EXPECT_LT(high - low, 0.05f) << "the body's height";
    EXPECT_GT(car.transform().up().y, 0.97f);
}

}  // namespace
}  // namespace sky::test
