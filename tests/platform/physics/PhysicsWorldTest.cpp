// Rigid bodies, colliders, queries and contact notices on the shared course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTestRig.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"

namespace sky::test {

namespace {

// Counts every notice its object hears.
struct Listener : Component {
    int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    Collision first;
    Collider* lastTrigger = nullptr;
    void onCollisionEnter(const Collision& c) override {
        // Keeps the first impact only; a later bounce raises the count but does not overwrite the
        // speed and contacts the tests read.
        if (enters++ == 0) first = c;
    }
    void onCollisionStay(const Collision&) override { ++stays; }
    void onCollisionExit(const Collision&) override { ++exits; }
    void onTriggerEnter(Collider& c) override {
        ++triggerEnters;
        // Borrowed address, good only while that collider lives.
        lastTrigger = &c;
    }
    void onTriggerExit(Collider&) override { ++triggerExits; }
};

// Borrowed pointers to one ball and its parts. They dangle once the object is destroyed, so a test
// that destroys the ball must not use them afterwards.
struct Ball {
    GameObject* object;
    Rigidbody* body;
    SphereCollider* collider;
};

Ball addBall(Engine& e, const Vec3& at, float radius = 0.25f, float mass = 1.0f) {
    GameObject& o = e.createObject("Ball");
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody>();
    rb.setMass(mass);
    auto& s = o.addComponent<SphereCollider>();
    s.setRadius(radius);
    return {&o, &rb, &s};
}

}  // namespace

TEST(PhysicsWorld, ForceModesAndDragFollowTheirUnits) {
    struct Case {
        ForceMode mode;
        float expected;  // m/s after one 0.02 s step, 10 units on 2 kg
    };
    // Force and Impulse are divided by the 2 kg mass, the other two are not; Force and
    // Acceleration last one 0.02 s step, the other two act at once. So 10 / 2 * 0.02 = 0.1, 10 *
    // 0.02 = 0.2, 10 / 2 = 5, and 10 as it is.
    const Case cases[] = {{ForceMode::Force, 0.1f},
                          {ForceMode::Acceleration, 0.2f},
                          {ForceMode::Impulse, 5.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    for (const Case& k : cases) {
        Engine e;
        e.addSystem<PhysicsWorld>();
        Ball b = addBall(e, Vec3(0, 100, 0), 0.5f, 2.0f);
        b.body->setUseGravity(false);
        // With gravity off this step leaves the ball at rest, so the speed read after the next
        // step comes from the push alone.
        e.runPhysicsSteps(1);
        b.body->addForce(Vec3(10, 0, 0), k.mode);
        e.runPhysicsSteps(1);
        EXPECT_NEAR(b.body->velocity().x, k.expected, 1e-4f) << static_cast<int>(k.mode);
        // The same at a point off the centre also turns the body.
        b.body->setVelocity(Vec3(0.0f));
        // The point lies 0.5 above the centre, so the turning arm crossed with the push is (0,
        // 0.5, 0) x (10, 0, 0) = (0, 0, -5): the spin must come out negative about z, while the
        // linear speed is the same as for a central push.
        b.body->addForceAtPosition(Vec3(10, 0, 0), Vec3(0, 100.5f, 0), k.mode);
        e.runPhysicsSteps(1);
        EXPECT_NEAR(b.body->velocity().x, k.expected, 1e-4f);
        EXPECT_LT(b.body->angularVelocity().z, 0.0f);
    }
    Engine e;
    e.addSystem<PhysicsWorld>();
    Ball b = addBall(e, Vec3(0, 100, 0));
    b.body->setUseGravity(false);
    b.body->setDrag(5.0f);
    b.body->setMaxAngularVelocity(3.0f);
    e.runPhysicsSteps(1);
    b.body->setVelocity(Vec3(0, 0, 10));
    b.body->setAngularVelocity(Vec3(0, 50, 0));
    e.runPhysicsSteps(1);
    // Drag takes the share 5 * 0.02 = 0.1 of the speed in one step, leaving 9 of 10 m/s.
    EXPECT_NEAR(b.body->velocity().z, 10.0f * (1.0f - 5.0f * 0.02f), 1e-4f);
    // The spin of 50 rad/s set above is cut to the limit of 3.
    EXPECT_NEAR(glm::length(b.body->angularVelocity()), 3.0f, 1e-4f);
    // The position moves with the speed left after drag: 9 * 0.02 = 0.18, not 0.2.
    EXPECT_NEAR(b.object->transform().position().z, 0.18f, 1e-4f);
    // Point velocity includes the turn.
    const Vec3 spin = b.body->angularVelocity();
    const Vec3 at = b.body->worldCenterOfMass() + Vec3(1, 0, 0);
    // The spin is about (0, 3, 0), so a point 1 m along x gains (0, 0, -3) and moves at about 9 -
    // 3 = 6 m/s along z.
    const Vec3 expect = b.body->velocity() + glm::cross(spin, Vec3(1, 0, 0));
    EXPECT_LT(glm::length(b.body->getPointVelocity(at) - expect), 1e-4f);
}

TEST(PhysicsWorld, GravityCentreOfMassTeleportAndInterpolation) {
    Engine e;
    e.addSystem<PhysicsWorld>();
    Ball b = addBall(e, Vec3(0, 50, 0));
    b.body->setInterpolation(true);
    e.runPhysicsSteps(50);  // one second of free fall
    EXPECT_NEAR(b.body->velocity().y, -9.81f, 1e-3f);
    const Vec3 last = b.body->position();
    // A factor of 0.5 lies midway between the poses of the last two steps. The ball falls, so that
    // point is above the latest pose, by half of 9.81 * 0.02, or about 0.098 m.
    const Vec3 halfway = b.body->interpolatedPosition(0.5f);
    EXPECT_GT(halfway.y, last.y);
    EXPECT_NEAR(halfway.y - last.y, 9.81f * 0.02f * 0.5f, 0.01f);
    // Moving the transform by hand puts the body there.
    b.object->transform().setPosition(Vec3(5, 80, 5));
    e.runPhysicsSteps(1);
    EXPECT_NEAR(b.object->transform().position().x, 5.0f, 1e-4f);
    // The teleport keeps the velocity. After 51 steps the ball falls at 9.81 * 1.02, about 10 m/s,
    // so this one step takes it about 0.2 m below 80.
    EXPECT_NEAR(b.object->transform().position().y, 80.0f - 9.81f * 0.02f * 1.02f, 0.01f);
    // Without gravity it coasts.
    b.body->setUseGravity(false);
    const float vy = b.body->velocity().y;
    e.runPhysicsSteps(10);
    EXPECT_NEAR(b.body->velocity().y, vy, 1e-4f);
    // A centre of mass set off the middle moves where a push at the middle turns the body.
    b.body->setCenterOfMass(Vec3(0, -1, 0));
    e.runPhysicsSteps(1);
    EXPECT_NEAR(b.body->worldCenterOfMass().y, b.object->transform().position().y - 1.0f, 1e-3f);
    b.body->setAngularVelocity(Vec3(0.0f));
    // The push goes through the object's origin, now 1 m above the centre of mass, so it has a
    // turning arm about z. The spin was zeroed just before, which leaves this push as its only
    // source; the sign is not checked.
    b.body->addForceAtPosition(Vec3(10, 0, 0), b.object->transform().position(),
                               ForceMode::Impulse);
    e.runPhysicsSteps(1);
    EXPECT_GT(std::fabs(b.body->angularVelocity().z), 0.1f);
}

TEST(PhysicsWorld, InterpolatedBodiesAreDrawnBetweenSteps) {
    // Records where the ball stands while the frame is drawn.
    struct Camera : EngineSystem {
        Transform* watched = nullptr;
        Vec3 seen{0.0f};
        // Reads the transform during drawing, the moment at which it should hold the interpolated
        // pose and not the simulated one.
        void onRender(Engine&) override { seen = watched->position(); }
    };
    Engine e;
    e.addSystem<PhysicsWorld>();
    Camera& camera = e.addSystem<Camera>();
    Ball b = addBall(e, Vec3(0, 50, 0));
    b.body->setInterpolation(true);
    camera.watched = &b.object->transform();
    for (int i = 0; i < 9; ++i) e.runFrame(0.03f);  // 0.27 s: half a step past the 13th
    const float alpha = PhysicsWorld::interpolationAlpha(e.time());
    // Alpha should be near 0.5. Close to 1 the drawn and simulated poses would meet, and the
    // checks below could no longer tell them apart.
    ASSERT_GT(alpha, 0.1f);
    ASSERT_LT(alpha, 0.9f);
    const Vec3 drawn = b.body->interpolatedPosition(alpha);
    EXPECT_NEAR(camera.seen.y, drawn.y, 1e-4f);
    // After 13 steps the ball falls at about 2.55 m/s, or 0.051 m a step, so half a step behind is
    // about 0.026 m higher.
    EXPECT_GT(camera.seen.y, b.body->position().y + 1e-3f) << "drawn behind the simulation";
    // Game code sees the simulated pose again, and the fall goes on undisturbed.
    EXPECT_EQ(b.object->transform().position(), b.body->position());
    const float vy = b.body->velocity().y;
    // The 0.01 s left over plus 0.02 s makes 0.03 s: exactly one more step runs, so the speed
    // grows by one step of gravity.
    e.runFrame(0.02f);
    EXPECT_NEAR(b.body->velocity().y, vy - 9.81f * 0.02f, 1e-3f);
}

TEST(PhysicsWorld, TriggersReportEnterAndExitOnceEach) {
    CourseRig rig;
    GameObject& zone = rig.engine->createObject("Finish");
    zone.transform().setPosition(Vec3(0, 5, 0));
    auto& box = zone.addComponent<BoxCollider>();
    // The size is the full extent: centred at y = 5, the zone spans 4 to 6, so the ball dropped
    // from 10 starts above it and comes to rest below it.
    box.setSize(Vec3(4, 2, 4));
    box.setIsTrigger(true);
    auto& zoneEars = zone.addComponent<Listener>();
    Ball ball = addBall(*rig.engine, Vec3(0, 10, 0));
    auto& ballEars = ball.object->addComponent<Listener>();
    rig.seconds(3.0f);  // falls through the zone and comes to rest on the ground
    EXPECT_EQ(zoneEars.triggerEnters, 1);
    EXPECT_EQ(zoneEars.triggerExits, 1);
    EXPECT_EQ(ballEars.triggerEnters, 1);
    EXPECT_EQ(ballEars.triggerExits, 1);
    // Each side's notice names the other side's collider.
    EXPECT_EQ(zoneEars.lastTrigger, ball.collider);
    EXPECT_EQ(ballEars.lastTrigger, &box);
    EXPECT_EQ(zoneEars.enters, 0) << "a trigger never collides";
    EXPECT_NEAR(ball.object->transform().position().y, 0.25f, 0.02f);

    // A trigger carried by a moving object follows it; a wheeled body driving in is heard
    // on the body's object too.
    zone.transform().setPosition(Vec3(30, 1, 0));
    // Starts 10 m short of the zone's centre. At about 5 m/s for 5 s it covers some 25 m, enough
    // to drive in and out again.
    WheeledBody car = rig.body(Vec3(30, 0, -10));
    auto& carEars = car.object->addComponent<Listener>();
    car.body->setVelocity(Vec3(0, 0, 5));
    // The rolling rate for 5 m/s at a radius of 0.35 m, about 14.3 rad/s.
    car.wheels[0]->setAngularVelocity(5.0f / 0.35f);
    rig.seconds(5.0f);
    EXPECT_EQ(carEars.triggerEnters, 1);
    EXPECT_EQ(carEars.triggerExits, 1);
}

TEST(PhysicsWorld, CollisionReportsImpactSpeedContactsAndExit) {
    CourseRig rig;
    const float height = 5.0f;
    // The centre starts one radius higher than the fall height, so the ball's lowest point falls
    // exactly 5 m before it touches.
    Ball ball = addBall(*rig.engine, Vec3(0, height + 0.25f, 0));
    auto& ears = ball.object->addComponent<Listener>();
    auto& groundEars = rig.course.ground->addComponent<Listener>();
    // The fall takes about 1.01 s of the 1.5 s, which leaves some 24 steps on the ground for the
    // stay notices counted below.
    rig.seconds(1.5f);
    ASSERT_EQ(ears.enters, 1);
    EXPECT_EQ(groundEars.enters, 1);
    const Collision& c = ears.first;
    EXPECT_EQ(c.gameObject, rig.course.ground);
    // The ground has no rigid body, so the field is null; the listener on the ground sees the
    // ball's body in the same field.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(c.contacts[0].normal.y, 0.99f) << "normal points from the ground to the ball";
    EXPECT_EQ(c.contacts[0].thisCollider, ball.collider);
    // The ground came up at it at the fall's speed.
    const float impact = std::sqrt(2.0f * 9.81f * height);
    // The relative velocity is the other object's minus the listener's own: 0 - (-9.9) = +9.9 m/s
    // for the ball, and -9.9 for the ground. The 5 % margin covers the fall being cut into steps.
    EXPECT_NEAR(c.relativeVelocity.y, impact, 0.05f * impact);
    EXPECT_GT(ears.stays, 10);
    EXPECT_EQ(groundEars.first.rigidbody, ball.body);
    EXPECT_NEAR(groundEars.first.relativeVelocity.y, -impact, 0.05f * impact);
    // Lifted away, it leaves.
    ball.body->setVelocity(Vec3(0, 5, 0));
    // Five steps at nearly 5 m/s lift the ball almost 0.5 m, well clear of the ground.
    rig.steps(5);
    EXPECT_EQ(ears.exits, 1);
    EXPECT_EQ(groundEars.exits, 1);
}

TEST(PhysicsWorld, RaycastAllAndOverlapSphereOnTheCourse) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    // Straight down through the ice patch: the patch, then the ground under it.
    auto hits = rig.world.raycastAll(c.iceCenter + Vec3(0, 10, 0), Vec3(0, -1, 0), 50.0f);
    // Fatal on failure, because both entries are indexed below. They come nearest first.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, c.icePatch);
    // The ray starts 10 m above the patch's top, which lies at y = 0.01, so the ground at y = 0
    // follows 0.01 m later.
    EXPECT_NEAR(hits[0].distance, 10.0f, 1e-4f);
    EXPECT_NEAR(hits[0].point.y, 0.01f, 1e-4f);
    EXPECT_GT(hits[0].normal.y, 0.9999f);
    EXPECT_EQ(hits[0].collider->sharedMaterial(), c.ice);
    EXPECT_EQ(hits[1].gameObject, c.ground);
    EXPECT_NEAR(hits[1].distance, 10.01f, 1e-4f);
    EXPECT_EQ(hits[1].rigidbody, nullptr);
    // Too short a ray reaches nothing; a ray along the lane meets the wall's near face.
    EXPECT_TRUE(rig.world.raycastAll(c.iceCenter + Vec3(0, 10, 0), Vec3(0, -1, 0), 9.0f).empty());
    // No length is given, so the default range must reach at least the 300 m to the wall.
    auto wall = rig.world.raycastAll(c.wallLaneStart + Vec3(0, 1, 0), Vec3(0, 0, 1));
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].gameObject, c.wall);
    EXPECT_NEAR(wall[0].distance, 300.0f, 1e-3f);
    EXPECT_LT(wall[0].normal.z, -0.9999f);
    // The terrain answers with its own height.
    auto terrain = rig.world.raycastAll(c.terrainCenter + Vec3(0, 20, 0), Vec3(0, -1, 0), 30.0f);
    ASSERT_FALSE(terrain.empty());
    EXPECT_EQ(terrain[0].gameObject, c.terrain);
    EXPECT_NEAR(terrain[0].point.y, c.terrainCenter.y, 0.01f);

    // A body: the hit names its collider and its body; triggers only when asked.
    WheeledBody car = rig.body(Vec3(10, 0, 10));
    GameObject& zone = rig.engine->createObject("Zone");
    zone.transform().setPosition(Vec3(10, 5, 10));
    zone.addComponent<BoxCollider>().setIsTrigger(true);
    rig.steps(1);
    auto down = rig.world.raycastAll(Vec3(10, 10, 10), Vec3(0, -1, 0), 20.0f);
    // The chassis and the ground. The zone at y = 5 is also on the ray but is a trigger, which the
    // query leaves out unless its last argument is true.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].collider, car.chassis);
    EXPECT_EQ(down[0].rigidbody, car.body);
    EXPECT_EQ(down[0].gameObject, car.object);
    EXPECT_EQ(rig.world.raycastAll(Vec3(10, 10, 10), Vec3(0, -1, 0), 20.0f, true).size(), 3u);
    RaycastHit nearest;
    ASSERT_TRUE(rig.world.raycast(Vec3(10, 10, 10), Vec3(0, -1, 0), nearest, 20.0f, true));
    // With triggers included the nearest hit is the zone, since the ray comes down from y = 10 and
    // meets it before the car.
    EXPECT_EQ(&nearest.collider->gameObject(), &zone);

    // Overlap: the ice patch and the ground below the sphere, each once.
    auto around = rig.world.overlapSphere(c.iceCenter, 0.5f);
    // The size check matters as much as the two lookups: it fails if a collider is listed twice.
    EXPECT_EQ(around.size(), 2u);
    EXPECT_NE(std::find(around.begin(), around.end(), c.icePatch->getComponent<Collider>()),
              around.end());
    EXPECT_NE(std::find(around.begin(), around.end(), c.ground->getComponent<Collider>()),
              around.end());
    auto atCar =
        rig.world.overlapSphere(car.object->transform().position() + Vec3(0, 0.6f, 0), 0.3f);
    // The sphere sits 0.6 m above the car's origin with a radius of 0.3 m, so it reaches the
    // chassis but not the ground.
    ASSERT_EQ(atCar.size(), 1u);
    EXPECT_EQ(atCar[0], car.chassis);
    EXPECT_TRUE(rig.world.overlapSphere(Vec3(0, 50, 0), 1.0f).empty());
    // Bad queries answer nothing rather than fail.
    EXPECT_TRUE(rig.world.raycastAll(Vec3(0, 10, 0), Vec3(0.0f)).empty());
    // A NaN origin counts as a bad query, just like the zero direction above and the negative
    // radius below.
    EXPECT_TRUE(rig.world.raycastAll(Vec3(NAN, 10, 0), Vec3(0, -1, 0)).empty());
    EXPECT_TRUE(rig.world.overlapSphere(Vec3(0, 0, 0), -1.0f).empty());
}

TEST(PhysicsWorld, FastSphereStopsAtTheThinWall) {
    CourseRig rig;
    const TestCourse& c = rig.course;
    Ball ball = addBall(*rig.engine, c.wallCenter - Vec3(0, 0, 50), 0.25f, 5.0f);
    ball.body->setContinuousCollisionDetection(true);
    ball.body->setUseGravity(false);
    rig.steps(1);
    // At 0.02 s a step this is 2.4 m per step, nearly ten times the ball's radius.
    ball.body->setVelocity(Vec3(0, 0, 120.0f));
    for (int s = 0; s < 50; ++s) {
        rig.steps(1);
        // Checked after each step, so a ball that slips through is caught at the step where it
        // happens and not only at the end.
        ASSERT_LT(ball.object->transform().position().z, c.wallCenter.z) << "step " << s;
    }
    EXPECT_LT(ball.body->velocity().z, 1.0f);
    // Without the swept test the same shot goes through: the wall really is thin enough.
    Ball blind = addBall(*rig.engine, c.wallCenter - Vec3(3, 0, 50), 0.25f, 5.0f);
    blind.body->setUseGravity(false);
    rig.steps(1);
    // From 50 m away at 2.4 m a step, step 20 ends 2 m short of the wall's centre and step 21 ends
    // 0.4 m past it, so no step ends with the ball at the wall. The 3 m offset in x keeps it off
    // the first ball.
    blind.body->setVelocity(Vec3(0, 0, 120.0f));
    rig.steps(50);
    EXPECT_GT(blind.object->transform().position().z, c.wallCenter.z + 1.0f);
}

// Below the swept test's speed (a step shorter than its smallest half-extent) a ball reaching
// the thin wall still has its centre on the near side at the step's end, and the contact stops
// it there: at every speed up to that one, and at twice it, where the swept test takes over
// (without it the ball's centre would land past the wall's middle and be pushed through).
TEST(PhysicsWorld, ABallJustUnderTheSweptTestsSpeedStillStopsAtTheThinWall) {
    for (const float perStep : {0.5f, 0.95f, 2.0f}) {  // half-extents per step
        CourseRig rig;
        const TestCourse& c = rig.course;
        // The extra 0.37 m sets where the steps land. At 0.5 m a step, step 40 ends 0.37 m short
        // of the wall's centre and step 41 would end 0.13 m past it unless the sweep stops the
        // ball.
        Ball ball = addBall(*rig.engine, c.wallCenter - Vec3(0, 0, 20.0f + 0.37f), 0.25f, 5.0f);
        ball.body->setContinuousCollisionDetection(true);
        ball.body->setUseGravity(false);
        rig.steps(1);
        // The half-extent is the 0.25 m radius, so with 0.02 s steps the three speeds are 6.25,
        // 11.875 and 25 m/s.
        const float speed = perStep * 0.25f / rig.dt();
        ball.body->setVelocity(Vec3(0, 0, speed));
        // Enough for the slowest ball: 200 steps of 0.125 m make 25 m, more than the 20.37 m to
        // the wall.
        for (int s = 0; s < 200; ++s) {
            rig.steps(1);
            ASSERT_LT(ball.object->transform().position().z, c.wallCenter.z)
                << speed << " m/s, step " << s;
        }
        EXPECT_LT(ball.body->velocity().z, 0.5f) << speed << " m/s";
    }
}

TEST(PhysicsWorld, ABodyTheSweptTestStopsReportsTheSpeedItHitWith) {
    // Fast enough for the swept test (a car at 60 km/h is): the notice must carry the speed
    // the body came in with, not what is left once the sweep has stopped it.
    CourseRig rig;
    const TestCourse& c = rig.course;
    for (float speed : {16.0f, 40.0f}) {
        SCOPED_TRACE(speed);
        // Both balls share one rig, so the x offset follows the speed (2 m and 5 m) to give each
        // its own spot on the wall. They move 0.32 m and 0.8 m a step, both more than the 0.25 m
        // radius.
        Ball ball = addBall(*rig.engine, c.wallCenter - Vec3(speed / 8.0f, 0, 20), 0.25f, 5.0f);
        ball.body->setContinuousCollisionDetection(true);
        ball.body->setUseGravity(false);
        auto& ears = ball.object->addComponent<Listener>();
        rig.steps(1);
        ball.body->setVelocity(Vec3(0, 0, speed));
        rig.steps(90);
        ASSERT_GE(ears.enters, 1);
        EXPECT_EQ(ears.first.gameObject, c.wall);
        // Negative because the wall stands still and the ball's own speed is subtracted: 0 - 16 =
        // -16 m/s.
        EXPECT_NEAR(ears.first.relativeVelocity.z, -speed, 0.05f * speed);
        EXPECT_LT(ball.object->transform().position().z, c.wallCenter.z);
    }
}

TEST(PhysicsWorld, BodySpawnedHalfInsideTheGroundIsPushedOutGently) {
    CourseRig rig;
    GameObject& o = rig.engine->createObject("Crate");
    o.transform().setPosition(Vec3(-10, 0.0f, -10));  // half under the ground's surface
    auto& rb = o.addComponent<Rigidbody>();
    rb.setMass(500.0f);
    // Caps the speed at which overlap is undone: at 8 m/s the crate rises at most 0.16 m a step on
    // its way up by 1 m.
    rb.setMaxDepenetrationVelocity(8.0f);
    o.addComponent<BoxCollider>().setSize(Vec3(2, 2, 2));
    float last = o.transform().position().y;
    float fastest = 0.0f;
    for (int s = 0; s < 150; ++s) {
        rig.steps(1);
        const float y = o.transform().position().y;
        // Measures the rise from the pose as well as from the reported velocity below, since a
        // push-out can move the pose without showing up in the velocity.
        fastest = std::max(fastest, (y - last) / rig.dt());
        fastest = std::max(fastest, rb.velocity().y);
        last = y;
    }
    EXPECT_LE(fastest, 8.0f * 1.001f);
    // Without a lower bound the cap above would also pass for a crate that is never pushed out.
    EXPECT_GT(fastest, 1.0f);
    EXPECT_NEAR(last, 1.0f, 0.05f) << "rests on the ground";
}

TEST(PhysicsWorld, KinematicBodyMovedByItsTransformPushesOthers) {
    CourseRig rig;
    GameObject& paddle = rig.engine->createObject("Paddle");
    paddle.transform().setPosition(Vec3(60, 1, -40));
    auto& rb = paddle.addComponent<Rigidbody>();
    rb.setIsKinematic(true);
    paddle.addComponent<BoxCollider>().setSize(Vec3(2, 2, 0.5f));
    // The ball's near side is 2.5 m ahead of the paddle's face. The paddle moves 0.1 m a step, so
    // it arrives after about 25 of the 50 steps.
    Ball ball = addBall(*rig.engine, Vec3(60, 0.25f, -37), 0.25f, 1.0f);
    rig.steps(10);
    for (int s = 0; s < 50; ++s) {
        paddle.transform().setPosition(paddle.transform().position() + Vec3(0, 0, 5.0f * rig.dt()));
        rig.steps(1);
        ASSERT_NEAR(paddle.transform().position().y, 1.0f, 1e-5f)
            << "gravity moved a kinematic body";
    }
    // Nobody sets this velocity; it comes from the transform's moves, 0.1 m in 0.02 s.
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);
    EXPECT_GT(ball.body->velocity().z, 4.0f);
    // The ball must still be in front: a paddle that passed through it would fail here.
    EXPECT_GT(ball.object->transform().position().z, paddle.transform().position().z);
}

TEST(PhysicsWorld, ShapesRestOnTheGroundAtTheirSize) {
    CourseRig rig;
    struct Case {
        const char* name;
        float restY;
    };
    GameObject& capsule = rig.engine->createObject("Capsule");
    capsule.transform().setPosition(Vec3(-20, 3, -20));
    // Keeps the capsule upright. If it toppled it would rest at its radius of 0.3, not at half its
    // height.
    capsule.addComponent<Rigidbody>().setFreezeRotation(true);
    auto& cap = capsule.addComponent<CapsuleCollider>();
    cap.setRadius(0.3f);
    // The full height with the round ends included, so the centre rests at 0.9.
    cap.setHeight(1.8f);
    GameObject& hull = rig.engine->createObject("Hull");
    hull.transform().setPosition(Vec3(-25, 3, -20));
    hull.addComponent<Rigidbody>();
    auto& mesh = hull.addComponent<MeshCollider>();
    mesh.setConvex(true);
    // A pyramid given by its corner points alone, with no triangle indices. Its base lies 0.5
    // below the origin, which gives the rest height of 0.5.
    mesh.setMesh({{-1, -0.5f, -1}, {1, -0.5f, -1}, {-1, -0.5f, 1}, {1, -0.5f, 1}, {0, 0.5f, 0}},
                 {});
    GameObject& scaled = rig.engine->createObject("Scaled");
    scaled.transform().setPosition(Vec3(-30, 3, -20));
    // The default box is 1 m wide, so a scale of 2 makes it 2 m and its centre rests at 1.0.
    scaled.transform().setLocalScale(Vec3(2.0f));
    scaled.addComponent<Rigidbody>();
    scaled.addComponent<BoxCollider>();
    rig.seconds(3.0f);
    EXPECT_NEAR(capsule.transform().position().y, 0.9f, 0.03f);
    EXPECT_NEAR(hull.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(scaled.transform().position().y, 1.0f, 0.03f);
}

TEST(PhysicsWorld, BadShapeDataIsRefusedWithTheObjectNamed) {
    LogCapture log;
    Engine e;
    e.addSystem<PhysicsWorld>();
    GameObject& o = e.createObject("Broken road");
    auto& mesh = o.addComponent<MeshCollider>();
    // The three vertices allow indices 0 to 2, so 7 points past the end.
    mesh.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    e.runPhysicsSteps(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Broken road"));
    EXPECT_TRUE(log.contains("past the 3 vertices"));
    // The ray passes inside the triangle's outline, so it would hit if a shape had been built from
    // the bad data.
    EXPECT_TRUE(e.system<PhysicsWorld>()->raycastAll(Vec3(0.2f, 1, 0.2f), Vec3(0, -1, 0)).empty());

    GameObject& flat = e.createObject("Flat land");
    auto terrainData = std::make_shared<TerrainData>();
    terrainData->setSize(Vec3(0, 5, 10));
    flat.addComponent<Terrain>().setTerrainData(terrainData);
    flat.addComponent<TerrainCollider>();
    e.runPhysicsSteps(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Flat land"));

    TerrainData data;
    std::string error;
    // A resolution of 3 needs 3 * 3 = 9 heights.
    EXPECT_FALSE(data.setHeights(3, {0, 0, 0}, &error));
    EXPECT_NE(error.find("needs 9 heights, got 3"), std::string::npos) << error;
    EXPECT_FALSE(data.setHeights(2, {0, NAN, 0, 0}, &error));
    EXPECT_NE(error.find("height 1"), std::string::npos) << error;
    // Width 2, height 2 and 2 layers need 8 weights, one more than given.
    EXPECT_FALSE(data.setAlphamaps(2, 2, 2, std::vector<float>(7), &error));
    EXPECT_TRUE(data.setAlphamaps(2, 1, 2, {0.1f, 0.9f, 0.7f, 0.3f}, &error));
    // The weights of one cell lie side by side, so cell 0 has {0.1, 0.9} and cell 1 has the next
    // pair.
    EXPECT_EQ(data.alphamapWeights(1, 0), (std::vector<float>{0.7f, 0.3f}));
    // Valid x runs from 0 to 1 here; outside that, on either side, the answer is an empty list.
    EXPECT_TRUE(data.alphamapWeights(2, 0).empty());
    EXPECT_TRUE(data.alphamapWeights(-1, 0).empty());
}

TEST(PhysicsWorld, DestroyedAndDisabledCollidersLeaveTheWorld) {
    CourseRig rig;
    Ball ball = addBall(*rig.engine, Vec3(40, 0.25f, -40));
    rig.steps(5);
    // The ray meets the ball before the ground, so the front hit tells whether the ball's collider
    // is in the world.
    ASSERT_EQ(rig.world.raycastAll(Vec3(40, 5, -40), Vec3(0, -1, 0), 10.0f).front().rigidbody,
              ball.body);
    ball.collider->setEnabled(false);
    rig.steps(1);
    EXPECT_EQ(rig.world.raycastAll(Vec3(40, 5, -40), Vec3(0, -1, 0), 10.0f).front().gameObject,
              rig.course.ground);
    ball.collider->setEnabled(true);
    rig.steps(1);
    EXPECT_EQ(rig.world.raycastAll(Vec3(40, 5, -40), Vec3(0, -1, 0), 10.0f).front().rigidbody,
              ball.body);
    // The ball's pointers dangle from here on, so the checks that follow only count hits or look
    // at the course.
    rig.engine->destroyImmediate(*ball.object);
    rig.steps(1);
    EXPECT_EQ(rig.world.raycastAll(Vec3(40, 5, -40), Vec3(0, -1, 0), 10.0f).size(), 1u);
    // The ground moved by hand moves its collider.
    rig.course.icePatch->transform().setPosition(Vec3(-30, 2, 40));
    // No step runs between moving the patch and this ray, so the query itself must pick up the new
    // place.
    auto hits = rig.world.raycastAll(rig.course.iceCenter + Vec3(0, 10, 0), Vec3(0, -1, 0), 50.0f);
    ASSERT_FALSE(hits.empty());
    // The patch's top is 0.05 above its origin, which now stands at y = 2.
    EXPECT_NEAR(hits[0].point.y, 2.05f, 1e-3f);
}

}  // namespace sky::test
