// The sandbox on a small course of its own, headless, with the plain car and its driver on
// the game car's bindings: the car rests on its four wheels, drives, steers and brakes from
// the keyboard axes, the camera keeps it in view from behind, the drawn car and wheels sit
// where the physics has them, and the grounds look different.
#include <gtest/gtest.h>

#include <cmath>

#include "SandboxFixture.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// Only the x and z parts of the forward vector count, so a nose pitched up or down by the
// suspension barely changes the result. A forward of (0, 0, 1) gives atan2(0, 1) = 0 and (1, 0, 0)
// gives 90. The value wraps at plus or minus 180, so the comparisons below hold only while a test
// turns the car by less than half a circle.
float headingOf(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;  // 0 along +Z, positive turning right
}

// GoogleTest builds a new fixture for each test, so a key left down or a car left moving at the
// end of one test does not reach the next.
class SandboxSceneTest : public ::testing::Test {
protected:
    // A failed ASSERT here also skips the test body, which is why the tests use rig_ and car_
    // without checking them again.
    void SetUp() override {
        rig_ = test::makeSandboxRig();
        ASSERT_TRUE(rig_);
        car_ = rig_->scene.plainCar;
        ASSERT_TRUE(car_);
    }
    Engine& engine() { return *rig_->engine; }
    Transform& carT() { return rig_->scene.car->transform(); }
    // One call with true keeps the key down over the frames that follow, until a call with false.
    // Tests that change direction therefore have to let go of the old key themselves.
    void hold(KeyCode k, bool down) { rig_->input->injectKey(k, down); }

    std::unique_ptr<test::SandboxRig> rig_;
    // Borrowed from the scene inside rig_, so it is usable only while rig_ lives.
    SandboxPlainCar* car_ = nullptr;
};

TEST_F(SandboxSceneTest, CarSettlesOnFourWheelsAndStaysPut) {
    test::runSeconds(engine(), 2.0f);
    for (WheelCollider* w : car_->wheels) EXPECT_TRUE(w->isGrounded());
    const Vec3 p = carT().position();
    const Vec3 start = rig_->scene.start.position;
    EXPECT_NEAR(p.x, start.x, 0.05f);
    EXPECT_NEAR(p.z, start.z, 0.05f);
    EXPECT_GT(p.y, 0.2f) << "sunk into the road";
    EXPECT_LT(p.y, 0.8f) << "still in the air";
    EXPECT_GT(carT().up().y, 0.99f);
    // Position alone could match by chance while the car bounces or slides through it; the speed
    // shows that it has come to rest.
    EXPECT_LT(glm::length(car_->body->velocity()), 0.05f);
}

TEST_F(SandboxSceneTest, KeysDriveSteerAndBrakeTheCar) {
    test::runSeconds(engine(), 1.0f);
    hold(KeyCode::W, true);
    test::runSeconds(engine(), 3.0f);
    const float fast = car_->forwardSpeed();
    EXPECT_GT(fast, 6.0f);
    EXPECT_GT(carT().position().z, rig_->scene.start.position.z + 8.0f);
    EXPECT_NEAR(headingOf(carT()), 0.0f, 2.0f) << "a straight push pulls to one side";

    // W stays down throughout the steering part, because the heading changes only while the car
    // rolls.
    hold(KeyCode::D, true);
    test::runSeconds(engine(), 1.0f);
    EXPECT_GT(headingOf(carT()), 10.0f) << "D steers right";
    hold(KeyCode::D, false);
    hold(KeyCode::A, true);
    // Twice as long as D was held: A first has to undo the heading of more than 10 degrees to the
    // right before the result can drop below zero.
    test::runSeconds(engine(), 2.0f);
    hold(KeyCode::A, false);
    EXPECT_LT(headingOf(carT()), 0.0f) << "A steers left";

    // W is released first so that S alone sets the pedal.
    hold(KeyCode::W, false);
    hold(KeyCode::S, true);
    // The same held key is measured twice. After 2.5 s the limit of 1.5 has no lower bound, so a
    // car that has already begun to reverse passes too; the second reading requires real backward
    // speed.
    test::runSeconds(engine(), 2.5f);
    EXPECT_LT(car_->forwardSpeed(), 1.5f) << "S brakes";
    test::runSeconds(engine(), 2.0f);
    EXPECT_LT(car_->forwardSpeed(), -1.0f) << "held at a standstill, S reverses";
}

TEST_F(SandboxSceneTest, HandbrakeLocksTheRearWheels) {
    test::runSeconds(engine(), 1.0f);
    hold(KeyCode::W, true);
    test::runSeconds(engine(), 2.5f);
    hold(KeyCode::W, false);
    hold(KeyCode::Space, true);
    test::runFrames(engine(), 3);
    EXPECT_TRUE(rig_->scene.driver->controls().handbrake);
    test::runSeconds(engine(), 0.5f);
    EXPECT_NEAR(car_->wheels[SandboxPlainCar::RearRight]->rpm(), 0.0f, 5.0f);
    // The front wheel is the control: it still turns, so the car is still rolling and the stopped
    // rear wheel is locked rather than merely standing.
    EXPECT_GT(std::fabs(car_->wheels[SandboxPlainCar::FrontRight]->rpm()), 30.0f);
}

TEST_F(SandboxSceneTest, GamepadTriggerAndStickDriveAndButtonAHoldsTheHandbrake) {
    Input& in = *rig_->input;
    in.inject(GamepadConnectionEvent{0, true, "test pad"});
    test::runSeconds(engine(), 1.0f);
    in.injectGamepadAxis(0, GamepadAxis::TriggerRight, 1.0f);
    in.injectGamepadAxis(0, GamepadAxis::LeftX, -0.8f);
    test::runSeconds(engine(), 2.0f);
    EXPECT_GT(car_->forwardSpeed(), 4.0f);
    EXPECT_LT(headingOf(carT()), -5.0f) << "the stick to the left steers left";
    // Checks the amount as well as the sign: anything from -0.9 to -0.7 passes, so a stick treated
    // as a plain on/off key, giving -1, would fail.
    EXPECT_NEAR(rig_->scene.driver->controls().horizontal, -0.8f, 0.1f);

    // The first 0 is the pad, the same index as in the connection event, and the second is the
    // button, A.
    in.inject(GamepadButtonEvent{0, 0, true});
    test::runFrames(engine(), 2);
    EXPECT_TRUE(rig_->scene.driver->controls().handbrake);
    in.inject(GamepadButtonEvent{0, 0, false});
    test::runFrames(engine(), 2);
    EXPECT_FALSE(rig_->scene.driver->controls().handbrake);
}

TEST_F(SandboxSceneTest, CameraFollowsFromBehindAndKeepsTheCarInView) {
    Camera* cam = rig_->scene.view();
    // The forward vector is flattened so that the dot product measures distance behind the car
    // along the ground, whatever its pitch. The 1280 x 720 picture is just a scale for the
    // fractions: the car must lie between 384 and 896 across and between 144 and 576 up.
    auto check = [&](const char* when) {
        const Vec3 carPos = carT().position();
        const Vec3 camPos = cam->transform().position();
        Vec3 flat = carT().forward();
        flat.y = 0;
        EXPECT_GT(glm::dot(carPos - camPos, glm::normalize(flat)), 1.5f) << when << ": behind";
        EXPECT_GT(camPos.y, carPos.y + 1.0f) << when << ": above";
        const Vec3 s = cam->worldToScreenPoint(carPos, Vec2(1280, 720));
        EXPECT_GT(s.z, 0) << when;
        EXPECT_GT(s.x, 1280 * 0.3f) << when;
        EXPECT_LT(s.x, 1280 * 0.7f) << when;
        EXPECT_GT(s.y, 720 * 0.2f) << when;
        EXPECT_LT(s.y, 720 * 0.8f) << when;
    };
    // No frame has run yet, so this tests the place the camera was given while the scene was
    // built, not its following.
    check("before the first frame");
    test::runSeconds(engine(), 1.0f);
    check("at rest");
    hold(KeyCode::W, true);
    hold(KeyCode::D, true);
    test::runSeconds(engine(), 4.0f);
    check("after a long right turn");
    EXPECT_EQ(Camera::current(engine()), cam);
}

TEST_F(SandboxSceneTest, DrawnCarAndWheelsFollowThePhysics) {
    hold(KeyCode::W, true);
    hold(KeyCode::A, true);
    // An odd frame length, so frames fall between physics steps.
    SandboxCarVisual* v = rig_->scene.visual;
    int between = 0;  // frames drawn between two physics steps
    for (int i = 0; i < 100; ++i) {
        test::runFrames(engine(), 1, 1.0f / 47.0f);
        // A drawn car simply copied from the body would never be more than 1 mm off, and the count
        // would stay at zero.
        if (glm::distance(v->transform().position(), car_->body->position()) > 1e-3f) ++between;
    }
    EXPECT_GT(between, 30) << "the drawn car is not interpolated";
    ASSERT_EQ(v->wheels.size(), 4u);
    // The drawn body is within one step's travel of the simulated one.
    const float step = glm::length(car_->body->velocity()) * engine().time().fixedDeltaTime;
    EXPECT_LE(glm::distance(v->transform().position(), car_->body->position()), step + 1e-3f);
    for (const auto& w : v->wheels) {
        Vec3 p;
        Quat r;
        w.wheel->GetWorldPose(p, r);
        // Same place relative to the drawn body as the physics wheel to the simulated body.
        const Vec3 want = glm::inverse(car_->body->rotation()) * (p - car_->body->position());
        // Drawn and simulated car may be up to a step apart, so world positions cannot be compared
        // directly. Taking each wheel relative to its own body removes that offset and leaves only
        // errors in the wheel's placement.
        const Vec3 got = glm::inverse(v->transform().rotation()) *
                         (w.view->position() - v->transform().position());
        EXPECT_LT(glm::distance(got, want), 1e-3f);
        // Steering and spin come along: the view turns as the physics wheel does.
        EXPECT_LT(AngleBetween(glm::inverse(v->transform().rotation()) * w.view->rotation(),
                               glm::inverse(car_->body->rotation()) * r),
                  0.5f);
    }
    // The front wheels are drawn steered to the left, the rear ones straight.
    auto yawInBody = [&](int i) {
        // The angle is read from the axle because rolling spins the wheel about it and leaves its
        // direction alone, whereas the wheel's forward vector would turn over. An axle of (1, 0,
        // 0) gives 0; steered 10 degrees left it is about (0.98, 0, 0.17), which gives -10.
        const Quat local = glm::inverse(v->transform().rotation()) * v->wheels[i].view->rotation();
        const Vec3 axle = local * kWorldRight;
        return std::atan2(-axle.z, axle.x) * kRad2Deg;
    };
    EXPECT_LT(yawInBody(SandboxPlainCar::FrontLeft), -3.0f);
    EXPECT_NEAR(yawInBody(SandboxPlainCar::RearLeft), 0.0f, 0.5f);
}

TEST_F(SandboxSceneTest, CourseIsDrawnAndItsGroundsDiffer) {
    int grounds = 0;
    for (MeshRenderer* r : engine().findObjectsOfType<MeshRenderer>()) {
        const std::string& n = r->gameObject().name();
        if (n == "Road" || n == "Grass" || n == "GrassRight" || n == "Ramp") ++grounds;
    }
    EXPECT_EQ(grounds, 4);
    const Color road = SandboxGroundColor(rig_->course.asphalt);
    const Color grass = SandboxGroundColor(rig_->course.grass);
    EXPECT_GT(glm::length(Vec3(road) - Vec3(grass)), 0.2f);
    EXPECT_GT(grass.g, grass.r + 0.15f) << "grass is green";

    // Named grounds without a known word still get colours of their own.
    auto a = std::make_shared<PhysicMaterial>("Cobbles");
    auto b = std::make_shared<PhysicMaterial>("Boards");
    // Two separate objects with the same name must match, so the colour has to come from the name
    // and not from the object's identity.
    EXPECT_EQ(SandboxGroundColor(a),
              SandboxGroundColor(std::make_shared<PhysicMaterial>("Cobbles")));
    EXPECT_NE(SandboxGroundColor(a), SandboxGroundColor(b));

    // The statistics describe drawn frames, so some must run before they are read.
    test::runFrames(engine(), 2);
    const RenderStats& st = rig_->renderer->stats();
    EXPECT_TRUE(st.hasCamera);
    EXPECT_GT(st.sceneDrawCalls, 10);  // course, body, cabin, four tyres and hubs
    EXPECT_GT(st.shadowDrawCalls, 0);
    EXPECT_LE(st.drawCalls, 150);
}

TEST(SandboxScriptTest, ScriptDrivesWithoutDevicesAndBadValuesAreMadeSafe) {
    auto rig = test::makeSandboxRig([](double t) {
        SandboxControls c;
        c.vertical = t > 0.5 ? 5.0f : NAN;  // beyond the pedal's travel, then nonsense
        c.horizontal = -INFINITY;
        return c;
    });
    ASSERT_TRUE(rig);
    test::runFrames(*rig->engine, 1);
    // The script is still returning NaN at this time, and minus infinity for steering. Both must
    // come out as 0: a value that is not finite is dropped, not clamped to the end of the range,
    // which would give -1 for the steering.
    EXPECT_EQ(rig->scene.driver->controls().vertical, 0.0f);
    EXPECT_EQ(rig->scene.driver->controls().horizontal, 0.0f);
    test::runSeconds(*rig->engine, 1.0f);
    // Now past 0.5 s, the script asks for 5, which is finite and so is limited to full pedal, 1.
    EXPECT_EQ(rig->scene.driver->controls().vertical, 1.0f);
    // The car has to receive the cleaned value as well, not the raw one from the script.
    EXPECT_EQ(rig->scene.plainCar->controls.vertical, 1.0f);
}

}  // namespace
}  // namespace sky
