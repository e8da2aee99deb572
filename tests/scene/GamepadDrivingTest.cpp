// A gamepad plugged in while a level runs (SDL's virtual game controller, through the same
// polling path as a real pad): its sticks and triggers drive the car in the keyboard scheme
// and in a touch scheme, its buttons give the hand brake, horn, engine, camera, gears, pause
// and restart, and pulling it out lets go of everything it held.
#include <SDL.h>
#include <gtest/gtest.h>

#include "SceneRig.h"

namespace sky {
namespace {

using test::SceneRig;
using Scheme = RavoSceneController::ControlType;

constexpr float kDt = 0.1f;

class GamepadDriving : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        rig_ = std::make_unique<SceneRig>(Vec2(1920.0f, 1080.0f), Input::Source::Sdl);
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game controllers here";
        rig_->loadAsScene([](SceneRig& r) {
            r.levelUi({{"startingVehicleName", "Ravo"}});
            RavoVehicleController& car = r.car("Ravo");
            car.automaticGears = false;
            car._cameras.cameras.resize(2);
        });
        rig_->frames(2, kDt);
        ASSERT_EQ(car()._vehicleState, RavoVehicleController::ControlState::isPlayer);

        // Plugged in now, with the level already running.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        instance_ = SDL_JoystickGetDeviceInstanceID(device);
        rig_->frames(1, kDt);
        pad_ = SDL_JoystickFromInstanceID(instance_);
        ASSERT_NE(pad_, nullptr) << "the input system did not open the pad";
        // A virtual pad's triggers use the whole axis: -32768 is let go.
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        rig_->frames(1, kDt);
    }
    void TearDown() override {
        unplug();
        rig_.reset();
    }

    void unplug() {
        if (instance_ < 0) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
        instance_ = -1;
        pad_ = nullptr;
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad_, a, v), 0) << SDL_GetError();
    }
    void hold(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad_, b, down ? 1 : 0), 0) << SDL_GetError();
        rig_->frames(1, kDt);
    }
    void press(SDL_GameControllerButton b) {
        hold(b, true);
        hold(b, false);
    }
    RavoSceneController& controller() { return rig_->controller(); }
    RavoVehicleController& car() { return *controller().vehicleCode; }

    std::unique_ptr<SceneRig> rig_;
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

TEST_F(GamepadDriving, SticksAndTriggersDriveInTheKeyboardAndTheTouchSchemes) {
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    rig_->frames(1, kDt);
    EXPECT_FLOAT_EQ(car().verticalInput, 1.0f);
    EXPECT_FLOAT_EQ(car().horizontalInput, -1.0f);
    EXPECT_FLOAT_EQ(car().mouseXInput, 1.0f) << "the right stick looks round";

    // On the touch controls the pushed stick takes over from the screen while pushed.
    controller().selectControls = Scheme::mobileButton;
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player
    rig_->frames(1, kDt);
    EXPECT_FLOAT_EQ(car().verticalInput, 1.0f);
    EXPECT_FLOAT_EQ(car().horizontalInput, -1.0f);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    rig_->frames(1, kDt);
    EXPECT_FLOAT_EQ(car().verticalInput, 0.5f) << "let go: back towards the pedals' 0";
    rig_->frames(30, kDt);
    EXPECT_NEAR(car().verticalInput, 0.0f, 1e-6f);
}

TEST_F(GamepadDriving, ButtonsGiveTheCommands) {
    RavoVehicleController& c = car();
    c.currentGear = 1;
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(c.handBrakeTrue) << "a manual box: a press puts it on";
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(c.handBrakeTrue);
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(c.hornIsOn);
    press(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(c.indexCamera, 1);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    rig_->frames(5, kDt);
    EXPECT_EQ(c.currentGear, 2);
    press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    rig_->frames(5, kDt);
    EXPECT_EQ(c.currentGear, 1);
    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_FALSE(c.theEngineIsRunning);

    // An automatic box holds the hand brake while A is held.
    c.automaticGears = true;
    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(c.handBrakeTrue);
    hold(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(c.handBrakeTrue);

    // The same in a touch scheme, where the keyboard is not read.
    controller().selectControls = Scheme::mobileButton;
    hold(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(c.handBrakeTrue);
    hold(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(c.handBrakeTrue);
    c.hornIsOn = false;
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(c.hornIsOn);

    // A switched-off key switches its pad button off too.
    controller().controls.enable_hornInput_Input_key = false;
    c.hornIsOn = false;
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(c.hornIsOn);
}

TEST_F(GamepadDriving, StartPausesAndBackRestarts) {
    RavoSceneController& c = controller();
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.pausedUI->activeSelf()) << "the pause screen, as its button opens it";
    EXPECT_LT(rig_->engine.time().timeScale, 1.0f);
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(c.pause);
    EXPECT_FALSE(c.pausedUI->activeSelf());

    const Ref<RavoSceneController> before(&c);
    press(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(before) << "the level was loaded afresh";
}

TEST_F(GamepadDriving, PullingThePadOutLetsGo) {
    RavoVehicleController& c = car();
    c.automaticGears = true;
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    hold(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(c.handBrakeTrue);
    ASSERT_FLOAT_EQ(c.verticalInput, 1.0f);
    unplug();
    rig_->frames(1, kDt);
    EXPECT_TRUE(rig_->input->gamepads().empty());
    EXPECT_FALSE(c.handBrakeTrue);
    EXPECT_FLOAT_EQ(c.verticalInput, 0.0f);
}

}  // namespace
}  // namespace sky
