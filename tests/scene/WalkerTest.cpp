// The walking player on a flat floor with physics: walking and running speeds, the jump,
// the head's pitch limit, the sticks in the touch schemes, falling off a ledge without
// steering in the air; and the free-flying camera.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "SceneRig.h"
#include "content/example/ExampleSceneRegistration.h"
#include "platform/core/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "scene/FlyCamera.h"
#include "scene/RavoRigidbodyController.h"

namespace sky {
namespace {

using test::SceneRig;

// Drives the walker through injected keys, mouse positions and stick axes, steps the engine by
// fixed frames, then compares speeds, heights and angles with worked values. Floor gives the
// walker tests a new engine with a player already at rest, while the fly camera gets a bare rig
// without physics. The order within a test matters: inject the input, run frames so that it is
// read, then look at the result. At 0.02 s a frame, 50 frames make one second.
constexpr float kDt = 1.0f / 50.0f;

// The rig owns the engine and with it the scene, so walker and player are plain pointers that are
// good only while this Floor lives.
struct Floor {
    SceneRig rig;
    RavoRigidbodyController* walker = nullptr;
    GameObject* player = nullptr;

    /// A 40 m floor whose top is at y = 0, ending in a ledge at z = 20; with `controller`
    /// the level UI's scene controller is there too.
    explicit Floor(bool controller = false) {
        // The physics world joins the engine before the build callback creates the collider and
        // the body that need it.
        rig.engine.addSystem<PhysicsWorld>();
        rig.build([&] {
            if (controller) rig.levelUi({{"_StartingMode", "StartInThePlayer"}});
            GameObject& floor = rig.engine.createObject("Floor");
            // The box is 1 m thick and centred half a metre down, which puts its top at y = 0; 40
            // m of depth about the origin puts the ledge at z = 20.
            floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
            floor.addComponent<BoxCollider>().setSize(Vec3(40.0f, 1.0f, 40.0f));
            std::vector<std::string> errors;
            player = Prefab::instantiate(rig.engine, kOnFootPlayerPrefab, nullptr, Json::object(),
                                         &errors);
            // A fatal assertion leaves only this lambda, not the test, so walker is still null
            // after a failed instantiate; the first test checks it before use.
            ASSERT_NE(player, nullptr) << (errors.empty() ? "" : errors.front());
            // Starts 5 cm above the floor so that the body does not begin inside it; the 25 frames
            // below (half a second) let it drop and come to rest.
            player->transform().setPosition(Vec3(0.0f, 0.05f, 0.0f));
            walker = player->getComponent<RavoRigidbodyController>();
        });
        rig.frames(25, kDt);  // settled on the floor
    }
    Rigidbody& body() { return *walker->ravo_Rigidbody; }
    // Leaves out the vertical part, so falling or settling does not count as walking speed.
    float flatSpeed() {
        const Vec3 v = body().velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
};

TEST(Walker, IsMadeAsAPersonWithAHeadCameraAndAFrozenBody) {
    Floor f;
    ASSERT_NE(f.walker, nullptr);
    ASSERT_TRUE(f.walker->configured());
    EXPECT_EQ(f.player->tag(), "Player");
    ASSERT_NE(f.walker->cameraFPS.get(), nullptr);
    EXPECT_EQ(f.walker->cameraFPS->tag(), "MainCamera");
    EXPECT_EQ(f.walker->cameraFPS->transform().localPosition(), Vec3(0.0f, 1.55f, 0.0f));
    EXPECT_TRUE(f.body().freezeRotation());
    // The engine's gravity is off because the walker applies its own, which the jump and ledge
    // tests measure as 10 m/s².
    EXPECT_FALSE(f.body().useGravity());
    EXPECT_FLOAT_EQ(f.body().mass(), 15.0f);
    EXPECT_NE(f.walker->joystickMoveFPS.get(), nullptr);
    EXPECT_NE(f.walker->joystickRotateFPS.get(), nullptr);
    EXPECT_NEAR(f.player->transform().position().y, 0.0f, 0.05f) << "stands on the floor";
    EXPECT_NE(f.player->transform().find("Figure/LegLeft"), nullptr) << "a figure, not a capsule";
}

TEST(Walker, WalksAtWalkSpeedAndRunsWithLeftShift) {
    // Each pass builds a new Floor, so no speed or held key carries over from walking to running.
    for (bool run : {false, true}) {
        SCOPED_TRACE(run ? "run" : "walk");
        Floor f;
        f.rig.input->injectKey(KeyCode::W, true);
        if (run) f.rig.input->injectKey(KeyCode::LeftShift, true);
        // One second is enough for the speed to build up to its steady value.
        f.rig.frames(50, kDt);
        EXPECT_NEAR(f.flatSpeed(), run ? 6.0f : 3.0f, 0.15f);
        const Vec3 v = f.body().velocity();
        EXPECT_GT(v.z, 0.0f) << "forward is the way it faces";
        f.rig.input->injectKey(KeyCode::W, false);
        f.rig.input->injectKey(KeyCode::LeftShift, false);
        f.rig.frames(25, kDt);
        EXPECT_LT(f.flatSpeed(), 0.1f) << "stops when let go";
    }
}

TEST(Walker, JumpsWithJumpForceAndFallsByItsOwnGravity) {
    Floor f;
    const float ground = f.player->transform().position().y;
    f.rig.input->injectKey(KeyCode::Space, true);
    // A single frame with the key down must be enough to start the jump. The 0.25 tolerance below
    // leaves room for one step of gravity, 10 * 0.02 = 0.2 m/s.
    f.rig.frames(1, kDt);
    f.rig.input->injectKey(KeyCode::Space, false);
    EXPECT_NEAR(f.body().velocity().y, 5.0f, 0.25f);
    float peak = ground;
    // A jump at 5 m/s under 10 m/s² lasts 2 * 5 / 10 = 1 s, so these 1.5 s cover the whole flight
    // and the landing. The height is sampled every frame because the peak falls between start and
    // end: 25 / 20 = 1.25 m.
    for (int i = 0; i < 75; ++i) {
        f.rig.frames(1, kDt);
        peak = std::max(peak, f.player->transform().position().y);
    }
    // v² / 2g with the walker's own 10 m/s².
    EXPECT_NEAR(peak - ground, 1.25f, 0.12f);
    EXPECT_NEAR(f.player->transform().position().y, ground, 0.05f) << "back on the floor";
}

TEST(Walker, OffALedgeNoInputActsUntilItLands) {
    Floor f;
    // One metre short of the ledge, so a short walk forward carries the player over it.
    f.player->transform().setPosition(Vec3(0.0f, 0.02f, 19.0f));
    f.rig.input->injectKey(KeyCode::W, true);
    // Walking off the edge: in the air it keeps the speed it left with and cannot turn back.
    for (int i = 0; i < 100 && f.player->transform().position().y > -0.5f; ++i)
        f.rig.frames(1, kDt);
    // The loop also ends after 100 frames, so this tells a real fall from a walker that never left
    // the floor.
    ASSERT_LT(f.player->transform().position().y, -0.5f) << "over the edge";
    // Swaps forward for backward in mid-air; if input still acted, the z speed would drop within
    // the next ten frames.
    f.rig.input->injectKey(KeyCode::W, false);
    f.rig.input->injectKey(KeyCode::S, true);
    const Vec3 before = f.body().velocity();
    f.rig.frames(10, kDt);
    const Vec3 after = f.body().velocity();
    EXPECT_FALSE(f.walker->isGrounded);
    EXPECT_NEAR(after.z, before.z, 0.05f) << "no steering in the air";
    // Ten frames of 0.02 s at 10 m/s² add 2 m/s downwards.
    EXPECT_NEAR(after.y - before.y, -10.0f * 10 * kDt, 0.3f) << "its own gravity";
}

TEST(Walker, TheHeadTiltsNoFurtherThanMaxAngleAndTheBodyTurns) {
    Floor f;
    Vec2 mouse(400.0f, 400.0f);
    // Gives the mouse a known starting position and a frame to take it in, so the moves that
    // follow are measured from here.
    f.rig.input->injectMouseMove(mouse);
    f.rig.frames(1, kDt);
    // Far more travel than the limit needs, so yRot must stop at the clamp and not merely happen
    // to reach 50.
    for (int i = 0; i < 30; ++i) {
        mouse.y -= 30.0f;  // up the screen: look up
        f.rig.input->injectMouseMove(mouse);
        f.rig.frames(1, kDt);
    }
    EXPECT_FLOAT_EQ(f.walker->yRot, 50.0f);
    const Vec3 head = f.walker->cameraFPS->transform().localEulerAngles();
    // Looking up is a negative pitch, which Euler angles read back as 360 - 50 = 310 degrees.
    EXPECT_NEAR(head.x, 360.0f - 50.0f, 0.01f) << "pitched up, by the limit";
    // Twice as many steps as on the way up, since the head has to cross from +50 to -50.
    for (int i = 0; i < 60; ++i) {
        mouse.y += 30.0f;
        f.rig.input->injectMouseMove(mouse);
        f.rig.frames(1, kDt);
    }
    EXPECT_FLOAT_EQ(f.walker->yRot, -50.0f);

    // Sideways mouse turns the whole body about up, never tipping it.
    const float yaw = f.player->transform().eulerAngles().y;
    mouse.x += 20.0f;
    f.rig.input->injectMouseMove(mouse);
    f.rig.frames(2, kDt);  // read in one frame, turned in the next frame's physics step
    const Vec3 e = f.player->transform().eulerAngles();
    // Adding 360 before fmod keeps the difference positive when the yaw wraps: from 355 to 5
    // degrees gives 5 - 355 + 360 = 10.
    EXPECT_NEAR(std::fmod(e.y - yaw + 360.0f, 360.0f), 2.0f * 5.0f, 0.01f)
        << "2 units of Mouse X at 5 degrees each";
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

TEST(Walker, TheSticksShowInTheTouchSchemesAndDriveIt) {
    // Built with the level UI, because the sticks follow the control scheme held by its scene
    // controller.
    Floor f(true);
    RavoSceneController& c = f.rig.controller();
    ASSERT_TRUE(f.walker->foundTheSceneController);
    EXPECT_EQ(c.player.get(), f.player) << "the walker made itself the player";
    Joystick& move = *f.walker->joystickMoveFPS;
    EXPECT_FALSE(move.gameObject().activeSelf()) << "keyboard: no sticks";
    c.selectControls = RavoSceneController::ControlType::mobileJoystick;
    // The scheme is only a field, so a frame has to run before the sticks show or hide.
    f.rig.frames(1, kDt);
    EXPECT_TRUE(move.gameObject().activeSelf());
    EXPECT_TRUE(f.walker->joystickRotateFPS->gameObject().activeSelf());
    // A finger holding the stick pushed all the way up.
    for (int i = 0; i < 40; ++i) {
        // Set again before every frame, as a finger that stays on the stick would do.
        move.SetAxis(Vec2(0.0f, 1.0f));
        f.rig.frames(1, kDt);
    }
    EXPECT_NEAR(f.walker->moveInputRavoForward, 1.0f, 1e-4f);
    // A full stick gives the walking speed, the same 3 m/s as the W key without LeftShift.
    EXPECT_NEAR(f.flatSpeed(), 3.0f, 0.15f);
    c.selectControls = RavoSceneController::ControlType::windows;
    f.rig.frames(1, kDt);
    EXPECT_FALSE(move.gameObject().activeSelf());
}

TEST(FlyCamera, TurnsWithTheMouseAndFliesAlongItsView) {
    SceneRig rig;
    FlyCamera* fly = nullptr;
    rig.build([&] {
        GameObject& o = rig.engine.createObject("Fly");
        o.addComponent<Camera>();
        fly = &o.addComponent<FlyCamera>();
    });
    rig.input->injectKey(KeyCode::W, true);
    rig.frames(20, 0.05f);  // the axis has eased in
    const Vec3 a = fly->transform().position();
    // Measured over one frame once the axis is full, so the easing does not blur the result: 1 m
    // in 0.05 s is 20 m/s, and LeftShift doubles it.
    rig.frames(1, 0.05f);
    EXPECT_NEAR(fly->transform().position().z - a.z, 1.0f, 1e-3f) << "one metre per frame";
    rig.input->injectKey(KeyCode::LeftShift, true);
    const Vec3 b = fly->transform().position();
    rig.frames(1, 0.05f);
    EXPECT_NEAR(fly->transform().position().z - b.z, 2.0f, 1e-3f);
    rig.input->injectKey(KeyCode::W, false);
    rig.input->injectKey(KeyCode::LeftShift, false);
    rig.frames(20, 0.05f);
    rig.input->injectMouseMove(Vec2(100.0f, 100.0f));
    // Lets the first mouse position be taken in before the yaw is read, so that only the next move
    // counts.
    rig.frames(2, 0.05f);
    const float yaw = fly->_angles.y;
    rig.input->injectMouseMove(Vec2(150.0f, 100.0f));  // 5 units of "Mouse X"
    rig.frames(1, 0.05f);
    // 50 pixels make 5 units, and at 4 degrees a unit the view turns by 20 degrees.
    EXPECT_NEAR(fly->_angles.y - yaw, 20.0f, 1e-3f);
    EXPECT_NEAR(fly->transform().eulerAngles().y, fly->_angles.y, 1e-3f);
}

}  // namespace
}  // namespace sky
