// The physics wheel on the four-wheeled test body, on the shared course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTestRig.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"

namespace sky::test {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The body's origin, not its nose or its lowest point. On level ground it rests
// testBodyRestHeight() above the surface.
Vec3 pos(const WheeledBody& b) {
    return b.object->transform().position();
}
// Signed speed along the body's own nose, so rolling backwards reads negative and sideways sliding
// does not count.
float forwardSpeed(const WheeledBody& b) {
    return glm::dot(b.body->velocity(), b.object->transform().forward());
}

// Holds the body's forward speed near `target` with rear-wheel torque.
void cruise(const WheeledBody& b, float target) {
    // Proportional control with uneven limits: 1 m/s too slow asks for 1500 N m, the push
    // saturates at about 1.7 m/s short, and the drag at 0.4 m/s over. The torque comes from the
    // speed at the moment of the call, so callers repeat it before every step.
    const float error = target - forwardSpeed(b);
    setMotor(b, std::clamp(error * 1500.0f, -600.0f, 2500.0f));
}

}  // namespace

// Two phases: first the suspension settles with the wheels free, then the brakes hold for a
// minute, so a slow creep adds up to something measurable.
TEST(Wheel, SettlesAtTheTargetPositionAndStaysStillWithTheBrakesOn) {
    CourseRig rig;
    WheeledBody b = rig.body(rig.course.start + Vec3(0, 0.3f, 0));  // dropped a little
    rig.seconds(3.0f);
    for (WheelCollider* w : b.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), 0.5f, 0.05f) << w->gameObject().name();
        // Each wheel carries a quarter of a 2000 kg body, so the ground must push back with 500 x
        // 9.81 = 4905 N. The 100 N margin is about two percent.
        EXPECT_NEAR(w->sprungMass(), 500.0f, 1.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 500.0f * 9.81f, 100.0f);
    }
    setBrake(b, 3000.0f);
    rig.seconds(1.0f);
    // Sampled a second after the brakes go on, so the small shift as they bite is not taken for
    // creep.
    const Vec3 before = pos(b);
    const Quat turnBefore = b.object->transform().rotation();
    rig.seconds(60.0f);
    EXPECT_LT(glm::length(pos(b) - before), 0.001f) << "crept on level ground";
    // q and -q are the same rotation, hence the absolute value. A dot product of 0.999999 allows a
    // turn of about 0.16 degrees.
    EXPECT_GT(std::fabs(glm::dot(turnBefore, b.object->transform().rotation())), 0.999999f);
    EXPECT_LT(glm::length(b.body->velocity()), 1e-3f);
}

TEST(Wheel, HeldByItsBrakesOnTheTwentyPercentSlope) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    // Facing up the slope, its body pitched to lie on it.
    const float pitch = -std::atan(c.slopeGrade) * 180.0f / kPi;
    // The order of the cross product matters: an uphill direction (0, s, c) crossed with +x gives
    // (0, c, -s), which points up out of the slope. Swapped, it would point into the ground.
    const Vec3 normal = glm::normalize(glm::cross(c.slopeUphill, kWorldRight));
    // The clearance is measured along the normal, not straight up, so with the pitch set below all
    // four wheels start the same 5 cm off the surface.
    WheeledBody b =
        buildTestBody(*rig.engine, c.slopeSpot + normal * (testBodyRestHeight() + 0.05f));
    b.object->transform().setRotation(QuatFromEuler(Vec3(pitch, 0, 0)));
    setBrake(b, 5000.0f);
    rig.seconds(2.0f);
    // The hold only means something with all four wheels on the slope, so this is settled before
    // the position is remembered.
    ASSERT_EQ(groundedWheels(b), 4);
    const Vec3 before = pos(b);
    rig.seconds(20.0f);
    EXPECT_LT(glm::length(pos(b) - before), 0.005f) << "slid down the slope";

    // Released, it rolls back down.
    setBrake(b, 0.0f);
    // Negative along the uphill direction means downhill. A twenty percent grade pulls at about
    // 1.9 m/s², so two seconds leave ample room over 1 m/s. It also shows that the brakes, not
    // something else, were holding the body.
    rig.seconds(2.0f);
    EXPECT_LT(glm::dot(b.body->velocity(), c.slopeUphill), -1.0f);
}

TEST(Wheel, EqualRearTorqueDrivesStraight) {
    CourseRig rig;
    WheeledBody b = rig.body(rig.course.highSpeedStart);
    rig.seconds(1.0f);
    // Measured from the settled position, so the drop onto the springs is no part of the distance.
    const Vec3 start = pos(b);
    setMotor(b, 1200.0f);
    rig.seconds(10.0f);
    const Vec3 moved = pos(b) - start;
    // The drift limit is a share of the distance, so the body must first have gone far enough: at
    // 50 m it may stray half a metre.
    ASSERT_GT(moved.z, 50.0f);
    EXPECT_LT(std::fabs(moved.x), 0.01f * moved.z);
    EXPECT_NEAR(b.wheels[2]->rpm(), b.wheels[3]->rpm(), 0.5f);
}

TEST(Wheel, FreelyRollingWheelTurnsAtRoadSpeed) {
    CourseRig rig;
    WheeledBody b = rig.body(rig.course.highSpeedStart);
    rig.seconds(1.0f);
    setMotor(b, 1500.0f);
    rig.seconds(5.0f);
    // With the torque off for a second, the slip that driving needs has died away and wheel speed
    // can be compared with road speed.
    setMotor(b, 0.0f);
    rig.seconds(1.0f);
    const float v = forwardSpeed(b);
    ASSERT_GT(v, 10.0f);
    // Metres per second over the circumference gives turns per second, times 60 for rpm: 10 m/s on
    // a 0.35 m wheel is about 273 rpm.
    const float expected = v / (2.0f * kPi * 0.35f) * 60.0f;
    for (WheelCollider* w : b.wheels)
        EXPECT_NEAR(w->rpm(), expected, 0.02f * expected) << w->gameObject().name();
    // Its pose turns with the spin: the visual wheel sits at the suspension and rolls.
    Vec3 p1, p2;
    // Two poses exactly one step apart. The angle below is read from a dot product and folds back
    // past half a turn, so a longer gap would give a wrong angle at speed.
    Quat q1, q2;
    b.wheels[0]->GetWorldPose(p1, q1);
    rig.steps(1);
    b.wheels[0]->GetWorldPose(p2, q2);
    // The angle between two rotations is twice the arc cosine of their dot product. The min keeps
    // rounding just above 1 from turning acos into a NaN.
    const float turned = 2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(q1, q2))));
    EXPECT_NEAR(turned, v / 0.35f * rig.dt(), 0.05f);
    // The body's origin rests testBodyRestHeight() above the ground and the wheel's centre one
    // radius above it, so their difference is the centre's height relative to the origin.
    EXPECT_NEAR(glm::dot(p2 - pos(b), kWorldUp), 0.35f - testBodyRestHeight() + 0.0f, 0.05f);
}

TEST(Wheel, BrakeAboveTheGripLocksTheWheelAndStopsTheBody) {
    CourseRig rig;
    WheeledBody b = rig.body(rig.course.highSpeedStart);
    rig.seconds(1.0f);
    b.body->setVelocity(Vec3(0, 0, 25.0f));
    // The spin is matched to the road speed, 25 / 0.35 = 71 rad/s, so the tyres start out rolling
    // and do not drag the body before the brake is applied.
    for (WheelCollider* w : b.wheels) w->setAngularVelocity(25.0f / 0.35f);
    rig.steps(5);
    // Grip torque of a wheel: peak factor 1.5 x stiffness 1.5 x its load x radius, ~3.9 kN m.
    setBrake(b, 20000.0f);
    rig.steps(10);
    // A wheel at zero rpm counts as locked only while the body still moves. Ten steps of full grip
    // cannot take 25 m/s below this.
    ASSERT_GT(forwardSpeed(b), 15.0f);
    for (WheelCollider* w : b.wheels) {
        // Exactly zero: a locked wheel is held still, not left to jitter around standstill. With
        // no rim speed the whole road speed is slip, hence -1 below.
        EXPECT_EQ(w->rpm(), 0.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.forwardSlip, -1.0f, 1e-3f);
    }
    rig.seconds(4.0f);
    EXPECT_LT(glm::length(b.body->velocity()), 0.05f);
    // The second half checks that the stopped body stays put, since low speed alone would let a
    // slow slide pass.
    const Vec3 stopped = pos(b);
    rig.seconds(2.0f);
    EXPECT_LT(glm::length(pos(b) - stopped), 0.002f);
}

TEST(Wheel, SkidPadLateralGripMatchesTheSidewaysCurve) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    // Starts half a radius to the left of the centre and steers right, so the circle bends over
    // the pad instead of off it.
    WheeledBody b = rig.body(c.skidPadCenter + Vec3(-c.skidPadRadius * 0.5f, 0, 0));
    rig.seconds(1.0f);
    // Lock enough for the front tyres to reach the peak of their curve (0.2 rad) as the
    // speed rises, not so much that they are dragged far past it.
    setSteer(b, 10.0f);
    float best = 0.0f;
    float smoothed = 0.0f;
    for (int s = 0; s < 60 * 50; ++s) {
        // The target rises by 0.005 m/s a step, from 4 to about 19 m/s over the 3000 steps, slowly
        // enough for the turn to stay nearly steady at each speed.
        cruise(b, 4.0f + 0.01f * static_cast<float>(s) * 0.5f);
        rig.steps(1);
        // In a steady turn the acceleration towards the centre is speed times yaw rate.
        const float lateral =
            glm::length(b.body->velocity()) * std::fabs(b.body->angularVelocity().y);
        // A running average over roughly 50 steps. A spike of one step enters with a fiftieth of
        // its size, so the best value is grip that was sustained.
        smoothed += (lateral - smoothed) * 0.02f;
        best = std::max(best, smoothed);
        ASSERT_TRUE(finite(pos(b)));
    }
    // Peak value 1.0 times stiffness 0.8 times gravity is 7.85 m/s²; the body's mass cancels out.
    // The 15 percent margin accepts about 6.7 to 9.0.
    const float expected = 1.0f * 0.8f * 9.81f;
    RecordProperty("steady_lateral_acceleration", std::to_string(best));
    EXPECT_NEAR(best, expected, 0.15f * expected);
    // A positive steer angle turns to the right: clockwise seen from above.
    EXPECT_GT(b.body->angularVelocity().y, 0.0f);
}

TEST(Wheel, TheRampThrowsABodyAtEightyKmhAboutTenMetres) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    WheeledBody b = rig.body(c.rampApproach);
    rig.seconds(0.5f);
    const float v = 80.0f / 3.6f;
    b.body->setVelocity(Vec3(0, 0, v));
    for (WheelCollider* w : b.wheels) w->setAngularVelocity(v / 0.35f);
    // Negative means not yet seen, which works because z is positive around the ramp. The loop's
    // end and both tests below rely on it.
    float takeOff = -1.0f, landing = -1.0f;
    for (int s = 0; s < 400 && landing < 0.0f; ++s) {
        cruise(b, v);
        rig.steps(1);
        const float z = pos(b).z;
        const bool airborne = groundedWheels(b) == 0;
        // A hop before the last three metres of the ramp is not the jump. Only the first airborne
        // step counts, so takeOff is not overwritten during the flight.
        if (airborne && takeOff < 0.0f && z > c.rampLip.z - 3.0f) takeOff = z;
        // The first wheel to touch ends the flight. At 22 m/s a 0.02 s step covers 0.44 m, which
        // is how coarsely the length is measured.
        if (!airborne && takeOff >= 0.0f) landing = z;
    }
    ASSERT_GE(takeOff, 0.0f) << "never left the ground";
    ASSERT_GE(landing, 0.0f) << "never came down";
    RecordProperty("jump_length", std::to_string(landing - takeOff));
    EXPECT_NEAR(landing - takeOff, 10.0f, 3.0f);
    EXPECT_GT(b.object->transform().up().y, 0.9f);
}

TEST(Wheel, GroundHitNamesTheColliderAndMaterialTouched) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    struct Case {
        const char* name;
        Vec3 at;
        GameObject* object;
        PhysicMaterialRef material;
        const char* tag;
    };
    // Ground and terrain share the asphalt material, so the object is what tells those two apart.
    // Gravel alone has a tag of its own.
    const Case cases[] = {
        {"asphalt", c.start, c.ground, c.asphalt, "Untagged"},
        {"ice", c.iceCenter, c.icePatch, c.ice, "Untagged"},
        {"gravel", c.gravelCenter, c.gravelPatch, c.gravel, "Gravel"},
        {"terrain", c.terrainCenter, c.terrain, c.asphalt, "Untagged"},
    };
    for (const Case& k : cases) {
        WheeledBody b = rig.body(k.at + Vec3(0, 0.05f, 0));
        rig.seconds(1.0f);
        for (WheelCollider* w : b.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit)) << k.name;
            ASSERT_NE(hit.collider, nullptr) << k.name;
            // Compared by address: the hit must name this very object, not one with equal
            // properties.
            EXPECT_EQ(&hit.collider->gameObject(), k.object) << k.name;
            EXPECT_EQ(hit.collider->sharedMaterial(), k.material) << k.name;
            EXPECT_TRUE(hit.collider->gameObject().compareTag(k.tag)) << k.name;
            EXPECT_GT(hit.normal.y, 0.95f) << k.name;
            EXPECT_NEAR(glm::dot(hit.forwardDir, b.object->transform().forward()), 1.0f, 0.01f);
            EXPECT_NEAR(glm::dot(hit.sidewaysDir, b.object->transform().right()), 1.0f, 0.01f);
        }
        if (k.object == c.terrain) {
            WheelHit hit;
            b.wheels[0]->GetGroundHit(hit);
            EXPECT_NE(dynamic_cast<TerrainCollider*>(hit.collider), nullptr);
        }
        // Removed at once, so each case has the course to itself. The body's pointers must not be
        // used after this.
        rig.engine->destroyImmediate(*b.object);
    }
}

TEST(Wheel, SubStepsChangeTheIntegrationButNotTheRestingResult) {
    // Each run builds its own world, so nothing carries over from one sub-step count to the other.
    auto run = [](int substeps, float* restHeight, float* rpmAfterKick) {
        CourseRig rig;
        TestBodyOptions o;
        // Both counts are set alike, so the run uses the same number whichever side of the speed
        // threshold the body is on.
        o.stepsBelow = o.stepsAbove = substeps;
        WheeledBody b = rig.body(rig.course.start, 0.0f, o);
        rig.seconds(3.0f);
        *restHeight = pos(b).y;
        // A hard launch: the spin's path depends on how finely it is integrated.
        setMotor(b, 3000.0f);
        // Read after only three steps, while the spin is still building up and the two
        // integrations differ.
        rig.steps(3);
        *rpmAfterKick = b.wheels[2]->rpm();
    };
    float h1, h30, r1, r30;
    run(1, &h1, &r1);
    run(30, &h30, &r30);
    EXPECT_NEAR(h1, h30, 1e-4f);
    EXPECT_GT(std::fabs(r1 - r30), 0.5f) << r1 << " vs " << r30;
}

// The pose the physics step reads of a wheel's mount is its transform's own, to the bit,
// however the car's object is turned, placed and scaled; it follows the car when it moves.
TEST(Wheel, MountPoseIsTheTransformsToTheBit) {
    // The physics world is added but never stepped, so each pose has to follow directly from the
    // transforms as they were just set.
    Engine e;
    e.addSystem<PhysicsWorld>();
    GameObject& car = e.createObject("Car");
    GameObject& mount = e.createObject("Mount", &car.transform());
    auto& w = mount.addComponent<WheelCollider>();
    GameObject& deep = e.createObject("Deep", &mount.transform());
    // A second wheel one level deeper, so the pose is also checked through a longer chain of
    // parents, with the mount's own turn in between.
    auto& nested = deep.addComponent<WheelCollider>();
    std::uint32_t seed = 7;
    auto next = [&](float lo, float hi) {
        // A small generator with a fixed seed, so a failing index can be reproduced. Unsigned
        // overflow wraps by definition. The top 24 bits fit a float exactly, and dividing by 2^24
        // gives a fraction from 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 2000; ++i) {
        car.transform().setPosition(Vec3(next(-500, 500), next(-50, 50), next(-500, 500)));
        car.transform().setRotation(
            QuatFromEuler(Vec3(next(-180, 180), next(-180, 180), next(-180, 180))));
        // Scale and the mount's turn change only on some rounds and keep their last value in
        // between, so poses are tried with old and new settings mixed.
        if (i % 3 == 0) car.transform().setLocalScale(Vec3(next(0.5f, 2), next(0.5f, 2), 1.0f));
        mount.transform().setLocalPosition(Vec3(next(-1, 1), next(0, 1), next(-2, 2)));
        if (i % 5 == 0) mount.transform().setLocalEulerAngles(Vec3(0, next(-30, 30), 0));
        deep.transform().setLocalPosition(Vec3(next(-1, 1), 0, 0));
        for (WheelCollider* wheel : {&w, &nested}) {
            Vec3 p;
            Quat q;
            // Asked before the transform's own getters, so the pose cannot lean on anything those
            // calls might bring up to date.
            wheel->mountPose(p, q);
            const Transform& t = wheel->transform();
            ASSERT_EQ(p.x, t.position().x) << i;
            ASSERT_EQ(p.y, t.position().y) << i;
            ASSERT_EQ(p.z, t.position().z) << i;
            ASSERT_TRUE(q == t.rotation()) << i;
        }
    }
}

// Only "slope" selects the slope; other text means the level start. The height is in metres above
// the normal resting place.
struct DropCase {
    const char* where;
    float height;
};

class WheelDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(WheelDrop, AllWheelsDownWithinThreeSecondsAndNeverANaN) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    const bool slope = std::string(GetParam().where) == "slope";
    const Vec3 spot = slope ? c.slopeSpot : c.start;
    WheeledBody b = rig.body(spot + Vec3(0, GetParam().height, 0));
    if (slope)
        b.object->transform().setRotation(
            QuatFromEuler(Vec3(-std::atan(c.slopeGrade) * 180.0f / kPi, 0, 0)));
    setBrake(b, 5000.0f);
    int firstTouch = -1, allDown = -1;
    // Steps for a free fall from a metre above the drop height, plus 400 to settle. From 100 m the
    // fall takes about 4.5 s, or 226 steps of 0.02 s, giving 626.
    const int limit =
        static_cast<int>(std::sqrt(2.0f * (GetParam().height + 1.0f) / 9.81f) / rig.dt()) + 400;
    for (int s = 0; s < limit; ++s) {
        rig.steps(1);
        ASSERT_TRUE(finite(pos(b)) && finite(b.body->velocity()) &&
                    finite(b.body->angularVelocity()))
            << "step " << s;
        for (WheelCollider* w : b.wheels) ASSERT_TRUE(std::isfinite(w->rpm()));
        const int n = groundedWheels(b);
        if (n > 0 && firstTouch < 0) firstTouch = s;
        if (n == 4 && allDown < 0) allDown = s;
        // Bounces within 150 steps of the first touch are forgiven. A wheel lifting later clears
        // the mark, and landing again then comes more than 3 s after the touch at 0.02 s a step,
        // so the time limit below fails.
        if (n < 4 && allDown >= 0 && s - firstTouch > 150) allDown = -1;  // must stay down
    }
    ASSERT_GE(firstTouch, 0);
    ASSERT_GE(allDown, 0) << "not on its wheels at the end";
    EXPECT_LE((allDown - firstTouch) * rig.dt(), 3.0f);
    EXPECT_GT(b.object->transform().up().y, 0.95f) << "landed on its side";
}

INSTANTIATE_TEST_SUITE_P(Heights, WheelDrop,
                         ::testing::Values(DropCase{"flat", 1.0f}, DropCase{"flat", 10.0f},
                                           DropCase{"flat", 100.0f}, DropCase{"slope", 1.0f},
                                           DropCase{"slope", 10.0f}, DropCase{"slope", 100.0f}),
                         [](const auto& info) {
                             // Names such as "flat_10m". The height is cut to whole metres and
                             // test names must be unique, so two heights in one place must differ
                             // in their whole part.
                             return std::string(info.param.where) + "_" +
                                    std::to_string(static_cast<int>(info.param.height)) + "m";
                         });

TEST(Wheel, AtFourHundredKmhNeitherOscillatesNorExplodes) {
    CourseRig rig;
    WheeledBody b = rig.body(rig.course.highSpeedStart);
    rig.seconds(1.0f);
    const float v = 400.0f / 3.6f;
    b.body->setVelocity(Vec3(0, 0, v));
    for (WheelCollider* w : b.wheels) w->setAngularVelocity(v / 0.35f);
    // A second to take up the cruise torque's squat, then two seconds watched.
    for (int s = 0; s < 50; ++s) {
        cruise(b, v);
        rig.steps(1);
    }
    // Starting extremes far outside any real height, so the first measured step replaces both.
    float minY = 1e9f, maxY = -1e9f, maxTurn = 0.0f, maxLateral = 0.0f;
    for (int s = 0; s < 100; ++s) {
        cruise(b, v);
        rig.steps(1);
        ASSERT_TRUE(finite(pos(b)));
        // The first 50 steps are checked only for a finite position; the extremes come from the
        // last 50.
        if (s < 50) continue;
        minY = std::min(minY, pos(b).y);
        maxY = std::max(maxY, pos(b).y);
        maxTurn = std::max(maxTurn, glm::length(b.body->angularVelocity()));
        maxLateral = std::max(maxLateral, std::fabs(b.body->velocity().x));
        ASSERT_EQ(groundedWheels(b), 4) << "step " << s;
    }
    EXPECT_LT(maxY - minY, 0.01f);
    EXPECT_LT(maxTurn, 0.02f);
    EXPECT_LT(maxLateral, 0.05f);
    EXPECT_NEAR(forwardSpeed(b), v, 2.0f);
}

TEST(Wheel, ABodyRollingFastAndPitchedIsNotLiftedByItsDampers) {
    // A steady nose-up pitch, as a driven body's squat gives, at a standstill and at
    // 200 km/h: the suspension is no more compressed by speed alone, so the body rides at
    // the same height. (Speed along a tilted strut is not the strut closing.)
    float height[2], pitch[2];
    // The standing run is the reference, and the moving one must match it. Each gets a fresh
    // course, so they differ only in speed.
    const float speeds[2] = {0.0f, 200.0f / 3.6f};
    for (int i = 0; i < 2; ++i) {
        CourseRig rig;
        WheeledBody b = rig.body(rig.course.highSpeedStart);
        rig.seconds(1.0f);
        b.body->setVelocity(Vec3(0, 0, speeds[i]));
        for (WheelCollider* w : b.wheels) w->setAngularVelocity(speeds[i] / 0.35f);
        float sumY = 0.0f, sumPitch = 0.0f;
        for (int s = 0; s < 100; ++s) {
            b.body->addTorque(-b.object->transform().right() * 3000.0f);
            // The standing run gets no wheel torque at all.
            if (speeds[i] > 0.0f) cruise(b, speeds[i]);
            rig.steps(1);
            ASSERT_EQ(groundedWheels(b), 4) << "at " << speeds[i] << " m/s, step " << s;
            // Only the last 25 steps are averaged, once the pitching has calmed down. The divisor
            // below has to match this count.
            if (s < 75) continue;
            sumY += pos(b).y;
            // The forward direction has unit length, so its y is the sine of the nose-up angle:
            // 0.0175 is one degree.
            sumPitch += std::asin(b.object->transform().forward().y) * 180.0f / kPi;
        }
        height[i] = sumY / 25.0f;
        pitch[i] = sumPitch / 25.0f;
    }
    // Without a real pitch the two heights would agree for the wrong reason, so this guards the
    // comparisons that follow.
    EXPECT_GT(pitch[0], 0.5f) << "the torque pitches the nose up";
    EXPECT_NEAR(pitch[1], pitch[0], 0.3f);
    EXPECT_NEAR(height[1], height[0], 0.005f);
}

TEST(Wheel, BodyAtFourHundredKmhStopsAtTheThinWall) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    // Subtracting the wall centre's own height puts the start at ground level, 60 m short of the
    // wall.
    WheeledBody b = rig.body(c.wallCenter - Vec3(0, c.wallCenter.y, 60.0f));
    rig.seconds(0.5f);
    const float v = 400.0f / 3.6f;
    b.body->setVelocity(Vec3(0, 0, v));
    // At 111 m/s a 0.02 s step covers 2.2 m, enough to jump over a thin wall between two steps.
    // The wall is reached after some 27 steps; the rest watch for the body being pushed through
    // later.
    for (int s = 0; s < 100; ++s) {
        rig.steps(1);
        ASSERT_TRUE(finite(pos(b)));
        // Its nose (2.1 m ahead of the origin) never gets past the wall's far face.
        ASSERT_LT(pos(b).z, c.wallCenter.z + c.wallThickness) << "step " << s;
    }
}

}  // namespace sky::test

namespace sky::test {

TEST(WheelFrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
    // Slip and value at the peak, slip and value at the asymptote, then stiffness. The 0.8 does
    // not enter evaluate: the peak row expects 1.0.
    const WheelFrictionCurve c{0.2f, 1.0f, 0.5f, 0.75f, 0.8f};
    struct Row {
        float slip;
        float value;
    };
    // Negative slip gives the same positive value, so the caller supplies the force's direction.
    // Halfway down the falling part, at 0.35, the value is the mean of 1.0 and 0.75; beyond 0.5 it
    // stays at 0.75.
    const Row rows[] = {{0.0f, 0.0f},    {0.1f, 0.75f}, {0.2f, 1.0f},  {-0.2f, 1.0f},
                        {0.35f, 0.875f}, {0.5f, 0.75f}, {2.0f, 0.75f}, {-9.0f, 0.75f}};
    for (const Row& r : rows) EXPECT_NEAR(c.evaluate(r.slip), r.value, 1e-5f) << r.slip;
    EXPECT_GT(c.slope(0.0f), 0.0f);
    // The curve is level at its peak, so rise and fall join without a kink there.
    EXPECT_NEAR(c.slope(0.2f), 0.0f, 1e-5f);
    EXPECT_LT(c.slope(0.35f), 0.0f);
    EXPECT_EQ(c.slope(1.0f), 0.0f);
    float v = 0, s = 0;
    // The call that returns value and slope together must agree with the two separate ones across
    // both signs and all three parts of the curve.
    for (float slip = -1.0f; slip <= 1.0f; slip += 0.01f) {
        c.evaluate(slip, v, s);
        EXPECT_NEAR(v, c.evaluate(slip), 1e-6f);
        EXPECT_NEAR(s, c.slope(slip), 1e-5f);
    }
    // A degenerate curve (asymptote before the extremum) still gives finite values.
    const WheelFrictionCurve odd{0.0f, 1.0f, -1.0f, 0.5f, 1.0f};
    EXPECT_TRUE(std::isfinite(odd.evaluate(0.3f)));
    EXPECT_TRUE(std::isfinite(odd.slope(0.0f)));
}

}  // namespace sky::test
