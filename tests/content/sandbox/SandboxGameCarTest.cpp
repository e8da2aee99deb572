// The sandbox as `skyway --scene sandbox` builds it, headless: the game's car on the shared
// test course takes the keyboard through the temporary driver, is drawn where its body and
// wheels are, is followed by the camera and sounds its engine higher as it speeds up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "SandboxFixture.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxChaseCamera.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "content/sandbox/SandboxScene.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

class SandboxGameCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_ = test::makeGameSandboxRig();
        ASSERT_TRUE(rig_);
        ASSERT_TRUE(sc().vehicle) << "the sandbox is not on the game's car";
        ASSERT_FALSE(sc().plainCar);
    }
    Engine& eng() { return *rig_->engine; }
    const SandboxScene& sc() const { return rig_->scene; }
    Input& input() { return *rig_->input; }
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
    const Vec3 camPos = sc().camera->transform().position();
    EXPECT_GT(carPos.z - camPos.z, 3.0f);
    EXPECT_GT(camPos.y, carPos.y + 1.0f);
    const Vec3 onScreen = sc().camera->worldToScreenPoint(carPos, Vec2(1280, 720));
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

TEST(SandboxAwayFromTheOriginTest, CameraStartsBehindTheCarWhereverItStarts) {
    // On the fixture course the car starts away from the world's origin: the camera placed
    // while the scene is built already frames it.
    auto rig = test::makeSandboxRig();
    ASSERT_TRUE(rig);
    const Vec3 car = rig->scene.car->transform().position();
    const Vec3 cam = rig->scene.camera->transform().position();
    EXPECT_NEAR(car.z - cam.z, rig->scene.chase->distance, 0.5f);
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
