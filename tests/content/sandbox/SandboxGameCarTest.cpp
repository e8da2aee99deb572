// The sandbox as `skyway --scene sandbox` builds it, headless: the game's car on the shared
// test course takes the keyboard, a gamepad, the touch controls or a script through the
// level's scene controller (and nothing else writes its inputs), is drawn where its body and
// wheels are, is followed by the camera and sounds its engine higher as it speeds up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "SandboxFixture.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxDriver.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "content/sandbox/SandboxPlainCarCamera.h"
#include "content/sandbox/SandboxScene.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

class SandboxGameCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_ = test::makeGameSandboxRig();
        ASSERT_TRUE(rig_);
        ASSERT_TRUE(sc().vehicle) << "the sandbox is not on the game's car";
        ASSERT_FALSE(sc().plainCar);
        ASSERT_TRUE(sc().controller);
        // One writer of the car's inputs: its scene controller.
        ASSERT_FALSE(sc().driver);
        ASSERT_FALSE(eng().findObjectOfType<SandboxDriver>(true));
    }
    Engine& eng() { return *rig_->engine; }
    const SandboxScene& sc() const { return rig_->scene; }
    Input& input() { return *rig_->input; }
    RavoVehicleController& car() const { return *sc().vehicle; }
    float forwardSpeed() const {
        return glm::dot(sc().body->velocity(), sc().car->transform().forward());
    }

    std::unique_ptr<test::SandboxRig> rig_;
};

TEST_F(SandboxGameCarTest, KeyboardDrivesTheCarWhichTheCameraFollowsAndTheEngineSoundsOut) {
    test::runSeconds(eng(), 1.0f);
    EXPECT_EQ(sc().vehicle->_vehicleState, RavoVehicleController::ControlState::isPlayer);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(sc().vehicle->mainWheel(i)->isGrounded()) << i;
    AudioSource* src = RavoVehicleController::soundSource(sc().vehicle->engineSoundAUD);
    ASSERT_TRUE(src);
    const float idle = src->pitch();

    input().injectKey(KeyCode::UpArrow, true);
    test::runSeconds(eng(), 5.0f);
    EXPECT_EQ(sc().vehicle->verticalInput, 1.0f);
    EXPECT_TRUE(sc().vehicle->theEngineIsRunning) << "the pedal starts the engine";
    const float speed = forwardSpeed();
    EXPECT_GT(speed, 8.0f);
    EXPECT_GT(sc().car->transform().position().z, sc().start.position.z + 15.0f);
    EXPECT_GT(src->pitch(), idle + 0.3f) << "the engine pitch follows the speed";

    // The camera is behind and above the car and sees it.
    const Vec3 carPos = sc().car->transform().position();
    const Vec3 camPos = sc().view()->transform().position();
    EXPECT_GT(carPos.z - camPos.z, 3.0f);
    EXPECT_GT(camPos.y, carPos.y + 1.0f);
    const Vec3 onScreen = sc().view()->worldToScreenPoint(carPos, Vec2(1280, 720));
    EXPECT_GT(onScreen.z, 0.0f);
    EXPECT_NEAR(onScreen.x, 640.0f, 200.0f);

    // Steering right through the arrows turns the car right.
    input().injectKey(KeyCode::RightArrow, true);
    test::runSeconds(eng(), 1.5f);
    EXPECT_GT(sc().vehicle->horizontalInput, 0.9f);
    EXPECT_GT(sc().car->transform().forward().x, 0.1f);

    // The drawn wheels stay on the physics wheels, within one step's travel (an outer wheel
    // in the bend travels a little further than the body's centre).
    const float step = glm::length(sc().body->velocity()) * eng().time().fixedDeltaTime;
    for (const auto& w : sc().visual->wheels) {
        Vec3 p;
        Quat r;
        w.wheel->GetWorldPose(p, r);
        EXPECT_LE(glm::distance(w.view->position(), p), 1.25f * step + 1e-3f);
    }

    // Space holds the handbrake of the automatic car while it is down.
    input().injectKey(KeyCode::Space, true);
    test::runFrames(eng(), 2);
    EXPECT_TRUE(sc().vehicle->handBrakeTrue);
    input().injectKey(KeyCode::Space, false);
    test::runFrames(eng(), 2);
    EXPECT_FALSE(sc().vehicle->handBrakeTrue);

    EXPECT_LE(test::lastDrawCalls(*rig_), 150);
}

TEST_F(SandboxGameCarTest, SBrakesAndHeldAtAStandstillReverses) {
    // The automatic box takes reverse once the car stands with the brake key held.
    test::runSeconds(eng(), 1.0f);
    input().injectKey(KeyCode::W, true);
    test::runSeconds(eng(), 3.0f);
    EXPECT_GT(forwardSpeed(), 5.0f);
    input().injectKey(KeyCode::W, false);
    input().injectKey(KeyCode::S, true);
    // From about 65 km/h the brakes take a good two seconds to stop the car.
    bool stopped = false;
    for (int i = 0; i < 4 * 60 && !stopped; ++i) {
        test::runFrames(eng(), 1);
        stopped = forwardSpeed() < 0.5f;
    }
    ASSERT_TRUE(stopped) << "S brakes";
    EXPECT_EQ(car().verticalInput, -1.0f);
    EXPECT_GE(car().currentGear, 0) << "braked to a stop, not yet reversing";
    test::runSeconds(eng(), 2.0f);
    EXPECT_EQ(car().currentGear, -1);
    EXPECT_LT(forwardSpeed(), -1.0f) << "held at a standstill, S reverses";
}

TEST_F(SandboxGameCarTest, WithAManualBoxSpaceTogglesTheHandbrakeOncePerPress) {
    // One press, one toggle: with two drivers each toggling it, a press left it as it was.
    car().automaticGears = false;
    test::runSeconds(eng(), 0.5f);
    auto press = [&] {
        input().injectKey(KeyCode::Space, true);
        test::runFrames(eng(), 2);
        input().injectKey(KeyCode::Space, false);
        test::runFrames(eng(), 2);
    };
    press();
    EXPECT_TRUE(car().handBrakeTrue) << "on, and it stays on once the key is let go";
    press();
    EXPECT_FALSE(car().handBrakeTrue);
}

TEST_F(SandboxGameCarTest, GamepadDrivesAHoldsTheHandbrakeAndTheShouldersShiftAManualBox) {
    Input& in = input();
    in.inject(GamepadConnectionEvent{0, true, "test pad"});
    test::runSeconds(eng(), 1.0f);
    in.injectGamepadAxis(0, GamepadAxis::TriggerRight, 1.0f);
    in.injectGamepadAxis(0, GamepadAxis::LeftX, -0.8f);
    test::runSeconds(eng(), 3.0f);
    EXPECT_GT(forwardSpeed(), 4.0f);
    EXPECT_NEAR(car().horizontalInput, -0.8f, 0.1f);
    EXPECT_LT(sc().car->transform().forward().x, -0.1f) << "the stick to the left steers left";

    auto button = [&](int b, bool down) {
        in.inject(GamepadButtonEvent{0, b, down});
        test::runFrames(eng(), 2);
    };
    // A holds the automatic's hand brake while it is down.
    button(0, true);
    EXPECT_TRUE(car().handBrakeTrue);
    button(0, false);
    EXPECT_FALSE(car().handBrakeTrue);

    // The right shoulder is the gear-up key, no longer a hand brake; the left one shifts
    // down. A manual box takes them.
    in.injectGamepadAxis(0, GamepadAxis::TriggerRight, 0.0f);
    car().automaticGears = false;
    test::runSeconds(eng(), 1.0f);
    const int gear = car().currentGear;
    button(10, true);
    button(10, false);
    EXPECT_FALSE(car().handBrakeTrue);
    test::runSeconds(eng(), 1.0f);
    EXPECT_EQ(car().currentGear, gear + 1);
    button(9, true);
    button(9, false);
    test::runSeconds(eng(), 1.0f);
    EXPECT_EQ(car().currentGear, gear);
}

TEST_F(SandboxGameCarTest, TheCameraKeyAndPadYStepThroughTheCarsCamerasAndBackToTheChase) {
    test::runSeconds(eng(), 0.5f);
    const auto& list = car()._cameras.cameras;
    ASSERT_EQ(list.size(), 5u);
    const char* const order[] = {"FarChaseCamera", "CabCamera", "OrbitCamera", "HoodCamera",
                                 "ChaseCamera"};
    auto press = [&](int step) {
        if (step % 2 == 0) {
            input().injectKey(KeyCode::C, true);
            test::runFrames(eng(), 1);
            input().injectKey(KeyCode::C, false);
        } else {
            input().inject(GamepadButtonEvent{0, 3, true});
            test::runFrames(eng(), 1);
            input().inject(GamepadButtonEvent{0, 3, false});
        }
        test::runFrames(eng(), 1);
    };
    input().inject(GamepadConnectionEvent{0, true, "test pad"});
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(order[step]);
        press(step);
        const int index = (step + 1) % 5;
        EXPECT_EQ(car().indexCamera, index);
        Camera* view = sc().view();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->gameObject().name(), order[step]);
        // The one switched to is the one drawn and heard, at its own volume.
        EXPECT_EQ(Camera::current(eng()), view);
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i]._camera->activeSelf(), static_cast<int>(i) == index) << i;
        EXPECT_FLOAT_EQ(AudioListener::volume(), list[static_cast<std::size_t>(index)].volume);
    }
    // Back on the chase, which is behind the car and sees it.
    const Vec3 carPos = sc().car->transform().position();
    const Vec3 onScreen = sc().view()->worldToScreenPoint(carPos, Vec2(1280, 720));
    EXPECT_GT(onScreen.z, 3.0f);
    EXPECT_NEAR(onScreen.x, 640.0f, 200.0f);
}

// The autopilot's car is watched through its own chase camera while nobody plays, and the
// view goes to whoever takes a car.
TEST(SandboxAutopilotTest, NobodyPlaysSoTheAutopilotsCarIsWatchedThroughItsChaseCamera) {
    SandboxSceneOptions o;
    o.car.autopilot = true;
    o.car.extraCars = 1;  // a second car, empty, for a player to take
    auto rig = test::makeGameSandboxRig(o);
    ASSERT_TRUE(rig);
    Engine& e = *rig->engine;
    RavoVehicleController& car = *rig->scene.vehicle;
    test::runSeconds(e, 6.0f);
    ASSERT_EQ(car._vehicleState, RavoVehicleController::ControlState::isAI);
    ASSERT_GT(car.KMh, 10.0f) << "the autopilot did not drive";
    Camera* view = rig->scene.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->gameObject().name(), "ChaseCamera");
    EXPECT_EQ(Camera::current(e), view) << "the autopilot's run has no picture";
    const auto* ears = view->getComponent<AudioListener>();
    ASSERT_TRUE(ears);
    EXPECT_TRUE(ears->isActiveAndEnabled());
    // Chasing the car as for its player: behind it, the car in the middle of the picture.
    auto framesTheCar = [&](const Camera& cam, const RavoVehicleController& watched) {
        const Vec3 p = watched.transform().position();
        const Vec3 onScreen = cam.worldToScreenPoint(p, Vec2(1280, 720));
        EXPECT_GT(glm::dot(p - cam.transform().position(), watched.transform().forward()), 3.0f);
        EXPECT_GT(onScreen.z, 3.0f);
        EXPECT_NEAR(onScreen.x, 640.0f, 200.0f);
        EXPECT_NEAR(onScreen.y, 360.0f, 200.0f);
    };
    framesTheCar(*view, car);

    // Left by its driver, the car switches its cameras off; the watcher switches the current
    // one back on, where it belongs.
    car.ExitTheVehicle();
    test::runFrames(e, 2);
    EXPECT_EQ(Camera::current(e), view);
    framesTheCar(*view, car);

    // A player in the other car is seen through that car's camera alone.
    ASSERT_EQ(rig->scene.controller->vehicles.size(), 2u);
    auto* second = rig->scene.controller->vehicles[1]->getComponent<RavoVehicleController>();
    ASSERT_TRUE(second && second != &car);
    RavoVehicleController& other = *second;
    other.EnterInVehicle(true);
    test::runFrames(e, 2);
    for (const CameraTypeClass& c : car._cameras.cameras) EXPECT_FALSE(c._camera->activeSelf());
    EXPECT_EQ(Camera::current(e), VehicleCameraRig::currentCamera(other));

    // Once nobody plays again, the watched car is back on screen.
    other.ExitTheVehicle();
    test::runFrames(e, 2);
    EXPECT_EQ(Camera::current(e), view);
}

TEST(SandboxTouchControlsTest, OnlyAPhoneOrTouchShowsThemAndTheirPedalDrives) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "--touch" : "desktop");
        auto rig = test::makeGameSandboxRig({}, touch);
        ASSERT_TRUE(rig);
        test::runFrames(*rig->engine, 2);
        RavoSceneController& c = *rig->scene.controller;
        EXPECT_EQ(c.selectControls, touch ? RavoSceneController::ControlType::mobileButton
                                          : RavoSceneController::ControlType::windows);
        for (const Ref<RavoButton>* b :
             {&c.buttonUp, &c.buttonDown, &c.buttonLeft, &c.buttonRight}) {
            ASSERT_TRUE(*b);
            EXPECT_EQ((*b)->gameObject().activeInHierarchy(), touch) << (*b)->gameObject().name();
        }
        int commandButtons = 0;
        for (int i = 0; i < Controls::kCommandCount; ++i)
            if (Button* b = c.controls.binding(Controls::command(i)).button.get())
                commandButtons += b->gameObject().activeInHierarchy() ? 1 : 0;
        if (touch)
            EXPECT_GT(commandButtons, 0);
        else
            EXPECT_EQ(commandButtons, 0);
        if (!touch) continue;
        // A finger on the accelerator drives the car.
        c.buttonUp->pressing = true;
        test::runSeconds(*rig->engine, 3.0f);
        EXPECT_GT(rig->scene.vehicle->verticalInput, 0.9f);
        EXPECT_GT(rig->scene.vehicle->KMh, 10.0f);
    }
}

TEST(SandboxGameCarScriptTest, AScriptDrivesThroughTheControllerInPlaceOfTheKeys) {
    SandboxSceneOptions o;
    o.script = [](double t) {
        SandboxControls c;
        c.vertical = t > 0.5 ? 5.0f : NAN;  // beyond the pedal's travel, then nonsense
        c.horizontal = -INFINITY;
        c.handbrake = t > 3.0;
        return c;
    };
    auto rig = test::makeGameSandboxRig(o);
    ASSERT_TRUE(rig);
    RavoVehicleController& car = *rig->scene.vehicle;
    test::runFrames(*rig->engine, 1);
    EXPECT_EQ(car.verticalInput, 0.0f);
    EXPECT_EQ(car.horizontalInput, 0.0f);
    rig->input->injectKey(KeyCode::S, true);  // not read: the script has the pedals
    test::runSeconds(*rig->engine, 2.0f);
    EXPECT_EQ(car.verticalInput, 1.0f);
    EXPECT_GT(car.KMh, 5.0f);
    EXPECT_FALSE(car.handBrakeTrue);
    test::runSeconds(*rig->engine, 1.5f);
    EXPECT_TRUE(car.handBrakeTrue);
}

TEST(SandboxAwayFromTheOriginTest, CameraStartsBehindTheCarWhereverItStarts) {
    // On the fixture course the car starts away from the world's origin: the camera placed
    // while the scene is built already frames it.
    auto rig = test::makeSandboxRig();
    ASSERT_TRUE(rig);
    const Vec3 car = rig->scene.car->transform().position();
    const Vec3 cam = rig->scene.view()->transform().position();
    EXPECT_NEAR(car.z - cam.z, SandboxPlainCarCamera::kDistance, 0.5f);
    EXPECT_NEAR(cam.x, car.x, 0.1f);
}

TEST_F(SandboxGameCarTest, ADriverLeavesACarThePlayerIsNotIn) {
    test::runSeconds(eng(), 0.5f);
    sc().vehicle->ExitTheVehicle();
    input().injectKey(KeyCode::W, true);
    test::runSeconds(eng(), 1.0f);
    EXPECT_EQ(sc().vehicle->verticalInput, 0.0f);
    EXPECT_LT(std::fabs(forwardSpeed()), 0.5f);
}

TEST(SandboxWithoutCarFileTest, AnUnreadableCarFileIsReportedAndThePlainCarDrivesInstead) {
    const std::string empty = test::tempDir("sandbox-no-assets");
    const char* before = std::getenv("SKYWAY_ASSETS");
    const std::string saved = before ? before : "";
    setenv("SKYWAY_ASSETS", empty.c_str(), 1);
    LogCapture log;
    auto rig = test::makeGameSandboxRig();
    if (before) {
        setenv("SKYWAY_ASSETS", saved.c_str(), 1);
    } else {
        unsetenv("SKYWAY_ASSETS");
    }
    ASSERT_TRUE(rig);
    EXPECT_FALSE(rig->scene.vehicle);
    ASSERT_TRUE(rig->scene.plainCar);
    bool told = false;
    for (const LogLine& l : log.lines())
        told = told || (l.level == LogLevel::Error &&
                        l.text.find("sandbox: the car could not be built") != std::string::npos &&
                        l.text.find("ravo.json") != std::string::npos);
    EXPECT_TRUE(told) << "the reason, naming the car file, is logged";
    rig->input->injectKey(KeyCode::W, true);
    test::runSeconds(*rig->engine, 2.0f);
    EXPECT_GT(rig->scene.plainCar->forwardSpeed(), 3.0f);
}

}  // namespace
}  // namespace sky
