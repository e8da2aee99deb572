// Who drives the car: entering and leaving, the AI hand-over and its switches, the stuck
// report, and the example drivers.
#include <gtest/gtest.h>

#include <fstream>

#include "CarRig.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/SimpleRuteExample.h"
#include "support/TestSupport.h"

namespace sky::test {
namespace {

using State = RavoVehicleController::ControlState;

TEST(CarControl, EnteringAndLeavingFollowTheDriverRules) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    ASSERT_EQ(car._vehicleState, State::isPlayer);
    car.EnterInVehicle(false);  // an AI cannot take a car the player drives
    EXPECT_EQ(car._vehicleState, State::isPlayer);

    car.ExitTheVehicle();
    EXPECT_EQ(car._vehicleState, State::isNull);
    EXPECT_TRUE(car.handBrakeTrue) << "an automatic car is left with its handbrake on";
    EXPECT_TRUE(car.theEngineIsRunning) << "the engine stops on the next frame, not here";
    rig.frames(1);
    EXPECT_FALSE(car.theEngineIsRunning);

    car.EnterInVehicle(false);
    EXPECT_EQ(car._vehicleState, State::isAI);
    EXPECT_FALSE(car.handBrakeTrue);
    EXPECT_TRUE(car.automaticGears);
    car.EnterInVehicle(true);  // the player takes over from the AI
    EXPECT_EQ(car._vehicleState, State::isPlayer);

    car.automaticGears = false;
    car.handBrakeTrue = false;
    car.ExitTheVehicle();
    EXPECT_FALSE(car.handBrakeTrue) << "a manual car keeps its handbrake as it was";
}

TEST(CarControl, TheAIDrivesOnlyWhenAllowedAndNotOverThePlayer) {
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) { c.AISettings._enableTheUseOfAI = true; };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    VehicleAISettings& ai = car.AISettings;
    // On the scene's current vehicle the player comes first.
    EXPECT_FALSE(ai.AIIsActive);
    EXPECT_FALSE(ai.AIisInControl);

    car.ExitTheVehicle();
    ai.AIIsActive = true;
    ai.AIVerticalInput = 7.0f;  // clamped by the car
    ai.AIHorizontalInput = -0.5f;
    rig.frames(1);
    EXPECT_EQ(car._vehicleState, State::isAI);
    EXPECT_TRUE(ai.AIisInControl);
    EXPECT_FLOAT_EQ(ai.AIVerticalInput, 1.0f);
    EXPECT_FLOAT_EQ(car.verticalInput, 1.0f);
    EXPECT_FLOAT_EQ(car.horizontalInput, -0.5f);
    EXPECT_FLOAT_EQ(ai.vehicleMaxSteerAngle, car._steeringWheel.maxAngle);

    // The AI letting go of the current vehicle keeps it in AI control...
    ai.AIIsActive = false;
    rig.frames(1);
    EXPECT_EQ(car._vehicleState, State::isAI);
    // ...but on another vehicle the car is left.
    rig.scene.controller->vehicleCode.reset();
    rig.scene.controller->currentVehicle = 5;  // points at no car
    rig.frames(1);
    EXPECT_EQ(car._vehicleState, State::isNull);
    EXPECT_FALSE(ai.AIisInControl);

    // AI switches act only while the AI holds the car.
    car.AIHeadLights();
    EXPECT_FALSE(car.headlightsOn);
}

TEST(CarControl, AISwitchesCycleTheLightsAndHeights) {
    DriveSceneOptions o;
    o.autopilot = true;
    o.tune = [](RavoVehicleController& c) { c._suspension.vehicleCustomHeights = {0.2f, 0.3f}; };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    ASSERT_TRUE(car.AISettings.AIisInControl);

    car.AIMainLights();
    EXPECT_TRUE(car.lowLightOn);
    EXPECT_FLOAT_EQ(car.brakeLightsIntensity, 0.5f);
    car.AIMainLights();
    EXPECT_TRUE(!car.lowLightOn && car.highLightOn);
    car.AIMainLights();
    EXPECT_TRUE(!car.lowLightOn && !car.highLightOn);
    EXPECT_FLOAT_EQ(car.brakeLightsIntensity, 0.0f);

    EXPECT_EQ(car._suspension.indexCustomSuspensionHeight, 0);
    car.AISuspensionHeight();
    EXPECT_EQ(car._suspension.indexCustomSuspensionHeight, 1);
    car.AISuspensionHeight();
    EXPECT_EQ(car._suspension.indexCustomSuspensionHeight, 0);

    car.AIFlashesRightAlert();
    EXPECT_TRUE(car.rightBlinkersOn && !car.leftBlinkersOn && car.disableBlinkers1);
    car.AIFlashesLeftAlert();
    EXPECT_TRUE(!car.rightBlinkersOn && car.leftBlinkersOn);
    car.AIFlashesLeftAlert();
    EXPECT_TRUE(!car.rightBlinkersOn && !car.leftBlinkersOn && !car.disableBlinkers1);
    car.AIWarningLight();
    EXPECT_TRUE(car.alertOn && car.rightBlinkersOn && car.leftBlinkersOn);
    car.AIFlashesRightAlert();  // the hazard lights win
    EXPECT_TRUE(car.rightBlinkersOn && car.leftBlinkersOn);
    car.AIHornInput();
    EXPECT_TRUE(car.hornIsOn);
    car.AIHeadLights();
    car.AIExtraLights();
    EXPECT_TRUE(car.headlightsOn && car.extraLightsOn);
}

TEST(CarControl, StuckIsReportedStandingWithAWheelInTheAir) {
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart + Vec3(0.0f, 0.3f, 0.0f);
        heading = 0.0f;
    };
    CarRig rig(o);
    RavoSceneController& scene = *rig.scene.controller;
    rig.seconds(4.0f);
    EXPECT_FALSE(scene.stuck);
    // On its roof nothing touches the ground.
    rig.body().teleport(rig.position() + Vec3(0.0f, 1.5f, 0.0f), AngleAxis(180.0f, kWorldForward));
    rig.seconds(4.0f);
    EXPECT_LT(rig.car().KMh, 1.0f);
    EXPECT_TRUE(scene.stuck);
}

TEST(CarControl, FollowerChasesARouteTarget) {
    DriveSceneOptions o;
    o.autopilot = true;
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    ASSERT_NE(rig.scene.routeTarget, nullptr);
    EXPECT_EQ(car._vehicleState, State::isAI);
    auto* follower = car.getComponent<RavoAIFollowTargetExample>();
    ASSERT_NE(follower, nullptr);
    float closest = 1e9f;
    for (int i = 0; i < 30 * 50; ++i) {
        rig.frames(1);
        closest = std::min(
            closest, glm::distance(rig.position(), rig.scene.routeTarget->transform().position()));
    }
    EXPECT_GT(car.KMh, 15.0f);
    EXPECT_LT(glm::distance(rig.position(), rig.scene.routeTarget->transform().position()), 25.0f);
    EXPECT_GT(car.transform().up().y, 0.9f) << "upright";

    // Without a target the follower lets go and stops asking.
    follower->_target.reset();
    rig.frames(1);
    EXPECT_FALSE(car.AISettings.AIIsActive);
    EXPECT_EQ(car.AISettings.AIVerticalInput, 0.0f);
}

TEST(CarControl, FollowerWantsLessSpeedNearItsTarget) {
    // 38 km/h wished: 28 km/h at 1 m, -2 km/h at 0.25 m (so it brakes and may reverse).
    DriveSceneOptions o;
    o.autopilot = true;
    CarRig rig(o);
    auto* follower = rig.car().getComponent<RavoAIFollowTargetExample>();
    GameObject* target = rig.scene.routeTarget;
    target->getComponent<SimpleRuteExample>()->setEnabled(false);
    for (float d : {1.0f, 0.25f}) {
        target->transform().setPosition(rig.position() + rig.car().transform().forward() * d);
        rig.frames(1);
        const float now = glm::distance(rig.position(), target->transform().position());
        EXPECT_NEAR(now, d, 0.1f);
        EXPECT_NEAR(follower->speedToFollow, 38.0f - 10.0f / now, 1e-3f) << d;
    }
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST(CarControl, DriveFileKeysWorkTheGearboxEngineAndHandbrake) {
    const std::string dir = tempDir("drive_keys");
    std::ofstream(dir + "/keys.txt") << "0 0 0 0 mode engine\n"  // manual; engine off
                                        "2 0 0 0 engine\n"       // and on again
                                        "4 0 0 0 up\n"           // first gear
                                        "5 1 0 0\n"
                                        "8 1 0 1\n"  // handbrake on (toggles)
                                        "8.5 1 0 0\n";
    DriveSceneOptions o;
    o.driveFile = dir + "/keys.txt";
    CarRig rig(o);  // the rig's settling second runs the first row
    RavoVehicleController& car = rig.car();
    EXPECT_FALSE(car.automaticGears);
    EXPECT_FALSE(car.theEngineIsRunning);
    rig.seconds(1.2f);  // 2.2 s into the drive
    EXPECT_FALSE(car.youCanCall) << "starting";
    rig.seconds(1.5f);
    EXPECT_TRUE(car.theEngineIsRunning);
    EXPECT_EQ(car.currentGear, 0);
    rig.seconds(1.0f);
    EXPECT_EQ(car.currentGear, 1);
    rig.seconds(3.0f);
    EXPECT_GT(rig.forwardSpeed(), 3.0f);
    rig.seconds(1.0f);
    EXPECT_TRUE(car.handBrakeTrue) << "a manual handbrake stays on after the key is let go";
    EXPECT_EQ(car.mainWheel(3)->motorTorque(), 0.0f);
}

}  // namespace
}  // namespace sky::test
