// The player's hands on the car, scheme by scheme, fed with synthetic events: keyboard axes
// and key commands, the hold buttons and tilt, the sticks, the steering wheel dragged by a
// finger, which touch controls show for which car, and the touch command buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "SceneRig.h"
#include "content/CarPrefab.h"
#include "customisation/Sensitivity.h"
#include "customisation/SteerSensibility.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"

namespace sky {
namespace {

using test::SceneRig;
using test::uiObject;
using Scheme = RavoSceneController::ControlType;
using State = RavoVehicleController::ControlState;

constexpr float kDt = 0.1f;  ///< s per frame; round numbers keep the rates easy to follow

/// The level UI and one car that uses every control: a manual box, a horn, three cameras,
/// two ride heights and every kind of light.
struct Level {
    SceneRig rig;
    RavoVehicleController* car = nullptr;
    GameObject* walker = nullptr;

    explicit Level(Scheme scheme = Scheme::windows, bool withPlayer = false) {
        rig.loadAsScene([this, withPlayer](SceneRig& r) {
            r.levelUi({{"startingVehicleName", "Ravo"}});
            car = &r.car("Ravo");
            car->automaticGears = false;
            car->_sounds.hornSound = "horn";
            car->_cameras.cameras.resize(3);
            car->_suspension.vehicleCustomHeights = {0.2f, 0.3f};
            if (withPlayer) {
                walker = &r.player(Vec3(0.0f, 0.0f, 40.0f));
                r.controller().player.reset(walker);
            }
        });
        rig.frames(1);
        // The car's start clears these; its lights would set them from its light records.
        car->kelt_useMainLights = car->kelt_useHeadLights = car->kelt_useExtraLights = true;
        car->kelt_useWarningOrFlashingLights = true;
        controller().selectControls = scheme;
        rig.frames(1, kDt);
    }
    RavoSceneController& controller() { return rig.controller(); }
    GameObject& ui(const std::string& name) {
        GameObject* o = uiObject(controller(), "Canvas/Default/" + name);
        EXPECT_NE(o, nullptr);
        return *o;
    }
    RavoButton& hold(const std::string& name) { return *ui(name).getComponent<RavoButton>(); }
    /// Finger `id` on `stick`'s centre, then moved by `reach` half-sizes of it, a frame each.
    void pushStick(int id, Joystick& stick, Vec2 reach) {
        rig.touch(id, TouchAction::Down, rig.screenPoint(stick.gameObject()));
        rig.frames(1, kDt);
        moveStick(id, stick, reach);
    }
    /// Finger `id`, already on `stick`, moved to `reach` half-sizes from its centre.
    void moveStick(int id, Joystick& stick, Vec2 reach) {
        rig.touch(id, TouchAction::Move, stickPoint(stick, reach));
        rig.frames(1, kDt);
    }
    /// The screen point `reach` half-sizes of `stick` from its centre.
    Vec2 stickPoint(Joystick& stick, Vec2 reach) {
        const Vec2 half = stick.getComponent<RectTransform>()->rect().size * 0.5f;
        return rig.screenPoint(stick.gameObject(), reach * half);
    }
};

// ---- keyboard -------------------------------------------------------------------------------

TEST(KeyboardScheme, TheNamedAxesAndTheMouseReachTheCar) {
    Level level;
    RavoSceneController& c = level.controller();
    Input& in = *level.rig.input;
    in.injectKey(KeyCode::W, true);
    in.injectKey(KeyCode::D, true);
    level.rig.frames(1, kDt);
    // The keyboard axes rise at 3 per second.
    EXPECT_NEAR(c.verticalInput, 0.3f, 1e-5f);
    EXPECT_NEAR(c.horizontalInput, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(level.car->verticalInput, c.verticalInput);
    EXPECT_FLOAT_EQ(level.car->horizontalInput, c.horizontalInput);
    level.rig.frames(5, kDt);
    EXPECT_FLOAT_EQ(level.car->verticalInput, 1.0f);

    in.injectMouseMove(in.mousePosition() + glm::vec2(20.0f, 10.0f));
    in.injectWheel(2.0f);
    level.rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(level.car->mouseXInput, 2.0f);
    EXPECT_FLOAT_EQ(level.car->mouseYInput, -1.0f);  // the window's y grows downwards
    EXPECT_FLOAT_EQ(level.car->mouseScrollWheelInput, 0.2f);
    level.rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(level.car->mouseXInput, 0.0f) << "movement of this frame only";

    // A car nobody drives is left alone.
    level.car->ExitTheVehicle();
    level.car->verticalInput = 0.25f;
    level.rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(level.car->verticalInput, 0.25f);
}

struct KeyCase {
    const char* what;
    KeyCode key;
    std::function<void(RavoVehicleController&)> before;
    std::function<void(RavoVehicleController&)> check;
    int settle = 8;  ///< frames after the key; gear shifts and engine stops take their time
};

/// The horn's request lasts only as long as its clip (0.7 s), after which the car clears it:
/// it is looked at while the horn still sounds.
void hornSounds(RavoVehicleController& c) {
    EXPECT_TRUE(c.hornIsOn);
    const AudioSource* horn = RavoVehicleController::soundSource(c.hornSoundAUD);
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->isPlaying());
}

class KeyCommand : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCommand, ReachesTheCar) {
    const KeyCase& k = GetParam();
    Level level;
    RavoVehicleController& car = *level.car;
    if (k.before) k.before(car);
    level.rig.pressKey(k.key);
    level.rig.frames(k.settle, kDt);
    k.check(car);
}

void manual(RavoVehicleController& c) {
    c.automaticGears = false;
    c.currentGear = 1;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCommand,
    ::testing::Values(
        KeyCase{"gear mode", KeyCode::O, nullptr,
                [](RavoVehicleController& c) { EXPECT_TRUE(c.automaticGears); }},
        KeyCase{"shift up", KeyCode::LeftShift, manual,
                [](RavoVehicleController& c) { EXPECT_EQ(c.currentGear, 2); }},
        KeyCase{"shift down", KeyCode::LeftControl, manual,
                [](RavoVehicleController& c) { EXPECT_EQ(c.currentGear, 0); }},
        KeyCase{"no manual shift in automatic", KeyCode::LeftShift,
                [](RavoVehicleController& c) { c.automaticGears = true; },
                [](RavoVehicleController& c) { EXPECT_FALSE(c.changinGears); }},
        KeyCase{"manual hand brake toggles", KeyCode::Space, nullptr,
                [](RavoVehicleController& c) { EXPECT_TRUE(c.handBrakeTrue); }},
        KeyCase{"horn", KeyCode::B, nullptr, hornSounds, 1},
        KeyCase{"next camera", KeyCode::C, nullptr,
                [](RavoVehicleController& c) { EXPECT_EQ(c.indexCamera, 1); }},
        KeyCase{"last camera wraps", KeyCode::C,
                [](RavoVehicleController& c) { c.indexCamera = 2; },
                [](RavoVehicleController& c) { EXPECT_EQ(c.indexCamera, 0); }},
        KeyCase{"engine off", KeyCode::F, nullptr,
                [](RavoVehicleController& c) { EXPECT_FALSE(c.theEngineIsRunning); }},
        KeyCase{"engine on", KeyCode::F,
                [](RavoVehicleController& c) {
                    c.theEngineIsRunning = false;
                    c.enableEngineSound = false;
                },
                [](RavoVehicleController& c) {
                    EXPECT_TRUE(c.enableEngineSound);
                    EXPECT_FALSE(c.youCanCall) << "the starter is still turning (1.5 s)";
                }},
        KeyCase{"ride height", KeyCode::I, nullptr,
                [](RavoVehicleController& c) {
                    EXPECT_EQ(c._suspension.indexCustomSuspensionHeight, 1);
                }},
        KeyCase{"main lights", KeyCode::L, nullptr,
                [](RavoVehicleController& c) {
                    EXPECT_TRUE(c.lowLightOn);
                    EXPECT_FLOAT_EQ(c.brakeLightsIntensity, 0.5f);
                }},
        KeyCase{"main lights: low to high", KeyCode::L,
                [](RavoVehicleController& c) { c.lowLightOn = true; },
                [](RavoVehicleController& c) { EXPECT_TRUE(!c.lowLightOn && c.highLightOn); }},
        KeyCase{"main lights: both on stays", KeyCode::L,
                [](RavoVehicleController& c) { c.lowLightOn = c.highLightOn = true; },
                [](RavoVehicleController& c) { EXPECT_TRUE(c.lowLightOn && c.highLightOn); }},
        KeyCase{"headlights", KeyCode::J, nullptr,
                [](RavoVehicleController& c) { EXPECT_TRUE(c.headlightsOn); }},
        KeyCase{"extra lights", KeyCode::K, nullptr,
                [](RavoVehicleController& c) { EXPECT_TRUE(c.extraLightsOn); }},
        KeyCase{"right indicator", KeyCode::E, nullptr,
                [](RavoVehicleController& c) {
                    EXPECT_TRUE(c.rightBlinkersOn && !c.leftBlinkersOn && c.disableBlinkers1);
                }},
        KeyCase{"left indicator", KeyCode::Q,
                [](RavoVehicleController& c) { c.rightBlinkersOn = true; },
                [](RavoVehicleController& c) {
                    EXPECT_TRUE(!c.rightBlinkersOn && c.leftBlinkersOn && c.disableBlinkers1);
                }},
        KeyCase{"indicators wait for the hazard lights", KeyCode::Q,
                [](RavoVehicleController& c) {
                    c.alertOn = c.rightBlinkersOn = c.leftBlinkersOn = true;
                },
                [](RavoVehicleController& c) { EXPECT_TRUE(c.rightBlinkersOn); }},
        KeyCase{"hazard lights", KeyCode::H, nullptr,
                [](RavoVehicleController& c) {
                    EXPECT_TRUE(c.alertOn && c.rightBlinkersOn && c.leftBlinkersOn);
                }}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(KeyboardScheme, HeldKeysDisabledKeysAndTouchSchemes) {
    {
        // With an automatic box the hand brake holds only while the key does.
        Level level;
        level.car->automaticGears = true;
        level.rig.input->injectKey(KeyCode::Space, true);
        level.rig.frames(2, kDt);
        EXPECT_TRUE(level.car->handBrakeTrue);
        level.rig.input->injectKey(KeyCode::Space, false);
        level.rig.frames(1, kDt);
        EXPECT_FALSE(level.car->handBrakeTrue);
    }
    {
        Level level;
        level.controller().controls.enable_hornInput_Input_key = false;
        level.rig.pressKey(KeyCode::B);
        EXPECT_FALSE(level.car->hornIsOn);
    }
    {
        // No key command is read in a touch scheme.
        Level level(Scheme::mobileButton);
        level.rig.pressKey(KeyCode::B);
        level.rig.pressKey(KeyCode::J);
        EXPECT_FALSE(level.car->hornIsOn);
        EXPECT_FALSE(level.car->headlightsOn);
    }
}

TEST(KeyboardScheme, PauseKeyEasesTimeToAStopAndBackAndReloadReloads) {
    Level level;
    RavoSceneController& c = level.controller();
    level.rig.pressKey(KeyCode::P);
    EXPECT_TRUE(c.pause);
    // A tenth of the way each frame with the 0.02 s step: two frames so far.
    EXPECT_NEAR(level.rig.engine.time().timeScale, 0.81f, 1e-5f);
    level.rig.frames(100, kDt);
    EXPECT_FLOAT_EQ(level.rig.engine.time().timeScale, 0.0f) << "stopped, not nearly";
    level.rig.pressKey(KeyCode::P);
    EXPECT_FALSE(c.pause);
    EXPECT_NEAR(level.rig.engine.time().timeScale, 0.19f, 1e-5f);
    level.rig.frames(100, kDt);
    EXPECT_FLOAT_EQ(level.rig.engine.time().timeScale, 1.0f);

    const Ref<RavoSceneController> before(&c);
    level.rig.pressKey(KeyCode::R);
    EXPECT_FALSE(before) << "the scene was loaded afresh";
    EXPECT_EQ(level.rig.engine.activeSceneName(), "Small");
}

// ---- hold buttons and tilt ------------------------------------------------------------------

TEST(ButtonScheme, HoldButtonsRampAndTheInputsFollowAtTheirRates) {
    Level level(Scheme::mobileButton);
    RavoSceneController& c = level.controller();
    c.sensitivityOfMobileControls.speedButtonMove = 5.0f;       // half the way per frame
    c.sensitivityOfMobileControls.speedButtonDirection = 2.0f;  // a fifth of the way
    RavoButton& up = level.hold("RavoButtonUp");
    RavoButton& right = level.hold("RavoButtonRight");
    // The hold button's own rate: the steering buttons' softening with speed stays out.
    right.gameObject().getComponent<SteerSensibility>()->setEnabled(false);
    level.rig.touch(1, TouchAction::Down, level.rig.screenPoint(up.gameObject()));
    level.rig.touch(2, TouchAction::Down, level.rig.screenPoint(right.gameObject()));

    // The controller sits above its buttons and runs before them each frame, so it reads
    // the value the buttons reached in the frame before.
    float button = 0, vertical = 0, horizontal = 0;
    for (int frame = 1; frame <= 6; ++frame) {
        level.rig.frames(1, kDt);
        vertical += (button - vertical) * 0.5f;
        horizontal += (button - horizontal) * 0.2f;
        button = std::min(1.0f, button + 0.3f);  // sensibility 3 per second
        SCOPED_TRACE(frame);
        EXPECT_TRUE(up.pressing);
        EXPECT_NEAR(up.buttonInput, button, 1e-5f);
        EXPECT_NEAR(c.verticalInput, vertical, 1e-5f);
        EXPECT_NEAR(c.horizontalInput, horizontal, 1e-5f);
        EXPECT_NEAR(level.car->verticalInput, vertical, 1e-5f);
    }

    // Let go: the button falls back at the same rate, the pedal after it.
    level.rig.touch(1, TouchAction::Up, level.rig.screenPoint(up.gameObject()));
    for (int frame = 1; frame <= 5; ++frame) {
        level.rig.frames(1, kDt);
        vertical += (button - vertical) * 0.5f;
        button = std::max(0.0f, button - 0.3f);
        EXPECT_FALSE(up.pressing);
        EXPECT_NEAR(up.buttonInput, button, 1e-5f);
        EXPECT_NEAR(c.verticalInput, vertical, 1e-5f);
    }
    EXPECT_FLOAT_EQ(up.buttonInput, 0.0f);

    // The brake gives the negative pedal.
    RavoButton& down = level.hold("RavoButtonDown");
    level.rig.touch(3, TouchAction::Down, level.rig.screenPoint(down.gameObject()));
    level.rig.frames(10, kDt);
    EXPECT_LT(level.car->verticalInput, -0.9f);

    // A touch scheme with an automatic box clears the hand brake every frame.
    level.car->automaticGears = true;
    level.car->handBrakeTrue = true;
    level.rig.frames(1, kDt);
    EXPECT_FALSE(level.car->handBrakeTrue);
}

TEST(ButtonScheme, AHiddenButtonLetsGoOfItsFinger) {
    // The finger's lift goes to a button that is no longer shown: it must not stay held.
    Level level(Scheme::mobileButton);
    RavoButton& up = level.hold("RavoButtonUp");
    const Vec2 at = level.rig.screenPoint(up.gameObject());
    level.rig.touch(1, TouchAction::Down, at);
    level.rig.frames(2, kDt);
    ASSERT_TRUE(up.pressing);
    level.car->ExitTheVehicle();  // the pedals hide
    level.rig.frames(1, kDt);
    level.rig.touch(1, TouchAction::Up, at);
    level.rig.frames(1, kDt);
    level.car->EnterInVehicle(true);
    level.rig.frames(5, kDt);
    EXPECT_FALSE(up.pressing);
    EXPECT_FLOAT_EQ(up.buttonInput, 0.0f);
}

TEST(ButtonScheme, TheCameraStickLooksAndTheZoomButtonsZoomAtTheirRates) {
    Level level(Scheme::mobileButton);
    RavoSceneController& c = level.controller();
    level.car->cameraTypeIndice = 1;  // an orbiting camera: the camera stick and zoom show
    // The pedal schemes' own camera gain, told apart from the joystick scheme's.
    c.sensitivityOfMobileControls._speedJoystickCamera = 0.8f;
    c.sensitivityOfMobileControls.speedJoystickCamera = 0.1f;
    c.sensitivityOfMobileControls.speedScrollWheelMobile = 2.0f;
    level.rig.frames(1, kDt);
    Joystick& stick = *c.joystickCamera;
    ASSERT_TRUE(stick.gameObject().activeInHierarchy());
    ASSERT_TRUE(c.buttonScrollUp->gameObject().activeInHierarchy());

    level.pushStick(1, stick, Vec2(1.0f, 0.0f));
    EXPECT_NEAR(c.mouseXInput, 1.0f * 0.8f * 0.5f, 1e-3f);  // gain 0.8, half the way
    EXPECT_NEAR(c.mouseYInput, 0.0f, 1e-3f);
    EXPECT_NEAR(level.car->mouseXInput, c.mouseXInput, 1e-6f);
    level.rig.touch(1, TouchAction::Up, level.stickPoint(stick, Vec2(1.0f, 0.0f)));

    // Zoom: the button's value times the frame and the zoom speed, every frame it is held.
    level.rig.touch(2, TouchAction::Down, level.rig.screenPoint(c.buttonScrollUp->gameObject()));
    level.rig.frames(6, kDt);
    EXPECT_NEAR(c.mouseScrollWheelInput, 1.0f * kDt * 2.0f, 1e-5f);
    EXPECT_NEAR(level.car->mouseScrollWheelInput, 0.2f, 1e-5f);
    level.rig.touch(2, TouchAction::Up, level.rig.screenPoint(c.buttonScrollUp->gameObject()));
    level.rig.touch(3, TouchAction::Down, level.rig.screenPoint(c.buttonScrollDown->gameObject()));
    level.rig.frames(6, kDt);
    EXPECT_NEAR(c.mouseScrollWheelInput, -0.2f, 1e-5f) << "the other way";
}

/// Restores the app-wide tilt multiplier when a test has changed it.
struct TiltMultiplierGuard {
    float kept = Sensitivity::TILT_MULTIPLIER;
    ~TiltMultiplierGuard() { Sensitivity::TILT_MULTIPLIER = kept; }
};

TEST(ButtonScheme, TiltSteersWithTheSensitivityAndTheSideButtonsStepAside) {
    TiltMultiplierGuard guard;
    SceneRig rig;
    rig.prefs->setInt("O", 1);  // the player chose tilt
    rig.input->setTouchScreenEmulation(true);
    RavoVehicleController* car = nullptr;
    rig.build([&] {
        rig.levelUi({{"startingVehicleName", "Ravo"}});
        car = &rig.car("Ravo");
    });
    rig.frames(1, kDt);
    RavoSceneController& c = rig.controller();
    ASSERT_EQ(c.selectControls, Scheme::mobileButton) << "a touch screen takes the buttons";
    // In tilt mode the side buttons take no presses and cannot be seen.
    EXPECT_FALSE(c.buttonLeftBtnComp->interactable());
    EXPECT_FLOAT_EQ(c.buttonLeftImg->color.a, 0.0f);
    EXPECT_FLOAT_EQ(c.buttonRightImg->color.a, 0.0f);

    c.sensitivityOfMobileControls.speedButtonDirection = 10.0f;  // at once, at 0.1 s frames
    rig.input->injectAcceleration(glm::vec3(0.2f, 0.0f, -0.98f));
    rig.touch(1, TouchAction::Down, rig.screenPoint(c.buttonLeft->gameObject()));
    rig.frames(3, kDt);
    EXPECT_NEAR(c.RavobuttonHorizontal, 0.2f * 2.25f, 1e-5f) << "the left button is ignored";
    EXPECT_NEAR(car->horizontalInput, 0.45f, 1e-5f);

    // A stronger sensitivity can ask for more than full lock; the car takes full lock.
    Sensitivity::TILT_MULTIPLIER = 6.0f;
    rig.frames(1, kDt);
    EXPECT_NEAR(c.horizontalInput, 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(car->horizontalInput, 1.0f);

    // The desktop's tilt keys roll the pretend phone the same way.
    Sensitivity::TILT_MULTIPLIER = 2.25f;
    rig.input->setTiltKeys(KeyCode::Z, KeyCode::X);
    rig.input->injectKey(KeyCode::Z, true);
    rig.frames(3, kDt);
    EXPECT_LT(c.RavobuttonHorizontal, -0.9f) << "rolled left, steering left";
}

// ---- sticks ---------------------------------------------------------------------------------

TEST(JoystickScheme, TheMoveStickDrivesTheLookStickTurnsAndBothSpringBack) {
    Level level(Scheme::mobileJoystick);
    RavoSceneController& c = level.controller();
    level.car->cameraTypeIndice = 1;  // an orbiting camera: the look stick shows
    level.rig.frames(1, kDt);
    Joystick& move = *c.joystickMove;
    Joystick& look = *c.joystickRotate;
    ASSERT_TRUE(move.gameObject().activeInHierarchy());
    ASSERT_TRUE(look.gameObject().activeInHierarchy());
    EXPECT_FALSE(c.buttonUp->gameObject().activeSelf()) << "no pedals in this scheme";

    level.pushStick(1, move, Vec2(0.5f, 0.8f));
    EXPECT_NEAR(move.joystickHorizontal, 0.5f, 1e-3f);
    EXPECT_NEAR(move.joystickVertical, 0.8f, 1e-3f);
    EXPECT_NEAR(c.verticalInput, std::hypot(0.5f, 0.8f), 1e-3f);
    EXPECT_NEAR(c.horizontalInput, 0.5f * 0.5f, 1e-3f);  // half the way at 5 per second
    EXPECT_NEAR(level.car->verticalInput, c.verticalInput, 1e-6f);

    // Past the rim the stick stays at full length; pulled back it reverses.
    level.moveStick(1, move, Vec2(0.0f, -3.0f));
    EXPECT_NEAR(glm::length(move._axis), 1.0f, 1e-5f);
    EXPECT_NEAR(c.verticalInput, -1.0f, 1e-5f);

    level.pushStick(2, look, Vec2(1.0f, 0.0f));
    EXPECT_NEAR(c.mouseXInput, 1.0f * 0.4f * 0.5f, 1e-3f);  // gain 0.4, half the way

    // Let go at 60 frames a second: 1 - 25/60 of the way kept each frame, then the snap.
    // The move stick kept its finger while the other stick was taken.
    EXPECT_NEAR(c.verticalInput, -1.0f, 1e-5f);
    level.rig.touch(1, TouchAction::Up, level.stickPoint(move, Vec2(0.0f, -3.0f)));
    level.rig.frames(1, 1.0f / 60.0f);
    EXPECT_NEAR(glm::length(move._axis), 1.0f - 25.0f / 60.0f, 1e-4f);
    level.rig.frames(2, 1.0f / 60.0f);
    EXPECT_EQ(move._axis, Vec2(0.0f));

    // A slow frame brings the stick straight home instead of throwing it to the far side.
    level.rig.touch(2, TouchAction::Up, level.stickPoint(look, Vec2(1.0f, 0.0f)));
    level.rig.frames(1, 0.1f);
    EXPECT_EQ(look._axis, Vec2(0.0f));
    level.rig.frames(3, 0.1f);
    EXPECT_EQ(look._axis, Vec2(0.0f));
}

TEST(JoystickScheme, WithoutEitherStickNothingIsRead) {
    Level level(Scheme::mobileJoystick);
    RavoSceneController& c = level.controller();
    level.car->cameraTypeIndice = 1;  // the zoom buttons show
    c.joystickMove.reset();
    c.joystickRotate.reset();
    level.rig.frames(1, kDt);
    c.verticalInput = 0.4f;
    level.rig.touch(1, TouchAction::Down, level.rig.screenPoint(c.buttonScrollUp->gameObject()));
    level.rig.frames(4, kDt);
    EXPECT_FLOAT_EQ(c.verticalInput, 0.4f);
    EXPECT_FLOAT_EQ(c.mouseScrollWheelInput, 0.0f);

    // In the button scheme the same zoom button zooms.
    c.selectControls = Scheme::mobileButton;
    level.rig.frames(1, kDt);
    EXPECT_GT(c.mouseScrollWheelInput, 0.0f);
}

// ---- the steering wheel ---------------------------------------------------------------------

TEST(SteeringWheelScheme, AFingerTurnsTheWheelWhichReturnsAtItsSpeed) {
    Level level(Scheme::mobileVolant);
    RavoSceneController& c = level.controller();
    GameObject& wheel = *c.androidInputVolant;
    ASSERT_TRUE(wheel.activeInHierarchy());
    EXPECT_FALSE(c.buttonLeft->gameObject().activeSelf());
    EXPECT_LT(glm::distance(c.centerPoint, level.rig.screenPoint(wheel)), 0.01f);
    c.sensitivityOfMobileControls.speedMobileVolant = 10.0f;  // at once, at 0.1 s frames

    const Vec2 o = c.centerPoint;
    const float r = 150.0f;
    auto finger = [&](TouchAction a, Vec2 offset) {
        level.rig.touch(1, a, o + offset);
        level.rig.frames(1, kDt);
    };
    finger(TouchAction::Down, Vec2(0.0f, r));  // on the top of the rim
    EXPECT_TRUE(c.wheelBeingHeld);
    finger(TouchAction::Move, Vec2(r, 0.0f));  // a quarter turn clockwise
    EXPECT_NEAR(c.GetAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(c.RavobuttonHorizontal, 90.0f / 200.0f, 1e-5f);
    EXPECT_NEAR(level.car->horizontalInput, 0.45f, 1e-5f);
    // Turned clockwise on the screen: the wheel's top now points to the right.
    const Vec3 top = wheel.transform().localRotation() * Vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(top.x, 1.0f, 1e-4f);

    finger(TouchAction::Move, Vec2(1.0f, -r));  // on round to the bottom
    EXPECT_NEAR(c.GetAngle(), 180.0f, 0.5f);
    finger(TouchAction::Move, Vec2(-r, -r));  // on the left half, still clockwise
    EXPECT_FLOAT_EQ(c.GetAngle(), 200.0f) << "stops at its largest turn";
    EXPECT_FLOAT_EQ(c.GetClampedValue(), 1.0f);

    // Close to the middle the wheel stays, but the finger's angle is followed.
    finger(TouchAction::Move, Vec2(10.0f, 10.0f));
    EXPECT_FLOAT_EQ(c.GetAngle(), 200.0f);
    EXPECT_NEAR(c.wheelPrevAngle, 45.0f, 1e-3f);

    // Let go: back to the centre at 200 degrees a second, without overshooting.
    finger(TouchAction::Up, Vec2(10.0f, 10.0f));
    EXPECT_FALSE(c.wheelBeingHeld);
    EXPECT_NEAR(c.GetAngle(), 180.0f, 1e-3f);
    level.rig.frames(4, kDt);
    EXPECT_NEAR(c.GetAngle(), 100.0f, 1e-3f);
    level.rig.frames(5, kDt);
    EXPECT_FLOAT_EQ(c.GetAngle(), 0.0f);
    level.rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(c.GetAngle(), 0.0f);

    // Counter-clockwise from the top turns it the other way.
    finger(TouchAction::Down, Vec2(0.0f, r));
    finger(TouchAction::Move, Vec2(-r, 1.0f));
    EXPECT_NEAR(c.GetAngle(), -90.0f, 0.5f);
}

// ---- which touch controls show ----------------------------------------------------------------

struct Shown {
    const char* what;
    Scheme scheme;
    std::function<void(RavoVehicleController&, RavoSceneController&)> setup;
    std::set<std::string> visible;  ///< below Canvas/Default; every other control hidden
};

class TouchControlsShown : public ::testing::TestWithParam<Shown> {};

// Every control that the controller shows or hides, by object name.
const std::set<std::string> kControls = {
    "SteeringWheel",  "JoystickMove",   "RavoButtonLeft", "RavoButtonRight", "Horn",
    "RavoButtonDown", "RavoButtonUp",   "JoystickLook",   "HandBrake",       "GearUp",
    "GearDown",       "ZoomIn",         "ZoomOut",        "JoystickCamera",  "Camera",
    "Engine",         "GearMode",       "Height",         "EnterExit",       "IndicatorLeft",
    "Hazard",         "IndicatorRight", "MainLights",     "Headlights",      "ExtraLights",
    "Reload"};

TEST_P(TouchControlsShown, FitTheSchemeAndTheCar) {
    const Shown& p = GetParam();
    Level level(p.scheme, true);
    if (p.setup) p.setup(*level.car, level.controller());
    level.rig.frames(1, kDt);
    for (const std::string& name : kControls)
        EXPECT_EQ(level.ui(name).activeSelf(), p.visible.count(name) == 1) << name;
    EXPECT_TRUE(level.ui("pause").activeSelf()) << "the pause screen's button always shows";
}

const std::set<std::string> kEveryCommand = {
    "Horn",       "HandBrake",  "GearUp",      "GearDown",      "Camera", "Engine",
    "GearMode",   "Height",     "EnterExit",   "IndicatorLeft", "Hazard", "IndicatorRight",
    "MainLights", "Headlights", "ExtraLights", "Reload"};

std::set<std::string> with(std::set<std::string> s, std::initializer_list<const char*> more) {
    for (const char* m : more) s.insert(m);
    return s;
}
std::set<std::string> without(std::set<std::string> s, std::initializer_list<const char*> less) {
    for (const char* m : less) s.erase(m);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchControlsShown,
    ::testing::Values(
        Shown{"keyboard", Scheme::windows, nullptr, {}},
        Shown{"buttons", Scheme::mobileButton, nullptr,
              with(kEveryCommand,
                   {"RavoButtonLeft", "RavoButtonRight", "RavoButtonUp", "RavoButtonDown"})},
        Shown{"wheel", Scheme::mobileVolant, nullptr,
              with(kEveryCommand, {"SteeringWheel", "RavoButtonUp", "RavoButtonDown"})},
        Shown{"sticks", Scheme::mobileJoystick, nullptr, with(kEveryCommand, {"JoystickMove"})},
        Shown{"orbit camera, buttons", Scheme::mobileButton,
              [](RavoVehicleController& c, RavoSceneController&) { c.cameraTypeIndice = 1; },
              with(kEveryCommand, {"RavoButtonLeft", "RavoButtonRight", "RavoButtonUp",
                                   "RavoButtonDown", "JoystickCamera", "ZoomIn", "ZoomOut"})},
        Shown{"head-look camera, sticks", Scheme::mobileJoystick,
              [](RavoVehicleController& c, RavoSceneController&) { c.cameraTypeIndice = 2; },
              with(kEveryCommand, {"JoystickMove", "JoystickLook"})},
        Shown{"plain automatic car",
              Scheme::mobileButton,
              [](RavoVehicleController& c, RavoSceneController& s) {
                  c.automaticGears = true;
                  c._sounds.hornSound.clear();
                  c._cameras.cameras.resize(1);
                  c._suspension.vehicleCustomHeights.clear();
                  c.kelt_useMainLights = c.kelt_useHeadLights = c.kelt_useExtraLights = false;
                  c.kelt_useWarningOrFlashingLights = false;
                  s.player.reset();
              },
              {"RavoButtonLeft", "RavoButtonRight", "RavoButtonUp", "RavoButtonDown", "Engine",
               "GearMode", "Reload"}},
        Shown{"on foot",
              Scheme::mobileButton,
              [](RavoVehicleController& c, RavoSceneController&) { c.ExitTheVehicle(); },
              {"Reload", "EnterExit"}},
        Shown{"buttons switched off", Scheme::mobileButton,
              [](RavoVehicleController&, RavoSceneController& s) {
                  s.controls.enable_hornInput_Button_Mobile = false;
                  s.controls.enable_reloadScene_Button_Mobile = false;
              },
              without(with(kEveryCommand,
                           {"RavoButtonLeft", "RavoButtonRight", "RavoButtonUp", "RavoButtonDown"}),
                      {"Horn", "Reload"})}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// ---- the touch command buttons ----------------------------------------------------------------

struct Tap {
    const char* button;
    std::function<void(RavoVehicleController&)> before;
    std::function<void(RavoVehicleController&, RavoSceneController&)> check;
    int settle = 8;  ///< frames after the tap
};

class TouchCommand : public ::testing::TestWithParam<Tap> {};

TEST_P(TouchCommand, ReachesTheCar) {
    const Tap& t = GetParam();
    Level level(Scheme::mobileButton, true);
    RavoVehicleController& car = *level.car;
    car.currentGear = 1;
    if (t.before) t.before(car);
    level.rig.frames(1, kDt);
    level.rig.tap(level.ui(t.button));
    level.rig.frames(t.settle, kDt);
    t.check(car, level.controller());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TouchCommand,
    ::testing::Values(
        Tap{"GearMode", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.automaticGears); }},
        Tap{"GearUp", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_EQ(c.currentGear, 2); }},
        Tap{"GearDown", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_EQ(c.currentGear, 0); }},
        Tap{"IndicatorRight", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.rightBlinkersOn); }},
        Tap{"IndicatorLeft", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.leftBlinkersOn); }},
        Tap{"Hazard", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.alertOn); }},
        Tap{"MainLights", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.lowLightOn); }},
        Tap{"Headlights", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.headlightsOn); }},
        Tap{"ExtraLights", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.extraLightsOn); }},
        Tap{"Engine", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) {
                EXPECT_FALSE(c.theEngineIsRunning);
            }},
        Tap{"Horn", nullptr, [](RavoVehicleController& c, RavoSceneController&) { hornSounds(c); },
            1},
        Tap{"HandBrake", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_TRUE(c.handBrakeTrue); }},
        Tap{"Camera", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) { EXPECT_EQ(c.indexCamera, 1); }},
        Tap{"Height", nullptr,
            [](RavoVehicleController& c, RavoSceneController&) {
                EXPECT_EQ(c._suspension.indexCustomSuspensionHeight, 1);
            }},
        // The walker is far from every door: the request is taken and dropped.
        Tap{"EnterExit", [](RavoVehicleController& c) { c.ExitTheVehicle(); },
            [](RavoVehicleController& c, RavoSceneController& s) {
                EXPECT_EQ(c._vehicleState, State::isNull);
                EXPECT_FALSE(s.enterAndExitBoolMobile);
            }}),
    [](const auto& info) { return std::string(info.param.button); });

TEST(TouchCommands, ReloadLoadsTheSceneAgainAndASwitchedOffButtonIsInert) {
    Level level(Scheme::mobileButton);
    const Ref<RavoVehicleController> before(level.car);
    level.rig.tap(level.ui("Reload"));
    level.rig.frames(1, kDt);
    EXPECT_FALSE(before);

    Level other(Scheme::mobileButton);
    other.controller().controls.enable_hornInput_Button_Mobile = false;
    other.controller().Mobile_HornButton();
    EXPECT_FALSE(other.car->hornIsOn);
    // An unwired command has its button switched off at start-up.
    EXPECT_FALSE(other.controller().controls.enable_pause_Button_Mobile);
    other.controller().Mobile_PauseButton();
    EXPECT_FALSE(other.controller().pause);
}

// ---- a scripted driver, and no hands at all ---------------------------------------------------

TEST(DriverScript, StandsInForTheKeyboardMouseAndPad) {
    Level level;
    RavoSceneController& c = level.controller();
    using Command = Controls::Command;
    c.driverScript = [](double t) {
        DriverScriptFrame f;
        f.vertical = 0.6f;
        f.horizontal = t < 1.0 ? -2.0f : 0.0f;  // out of range: limited
        f.mouseX = 0.5f;
        f.hold(Command::headlightsInput, t > 0.5 && t < 0.8);
        f.hold(Command::increasedGear, t > 0.5);
        return f;
    };
    level.car->currentGear = 1;
    level.rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(level.car->verticalInput, 0.6f);
    EXPECT_FLOAT_EQ(level.car->horizontalInput, -1.0f);
    EXPECT_FLOAT_EQ(level.car->mouseXInput, 0.5f);
    level.rig.frames(15, kDt);
    EXPECT_TRUE(level.car->headlightsOn) << "pressed once, held over three frames";
    EXPECT_EQ(level.car->currentGear, 2) << "a held key shifts once";

    // The script replaces the devices: keys are not read.
    level.rig.pressKey(KeyCode::B);
    EXPECT_FALSE(level.car->hornIsOn);

    // A press of its own each frame, without letting go in between: one command each.
    c.driverScript = [](double) {
        DriverScriptFrame f;
        f.hold(Command::switchingCameras);
        f.press(Command::switchingCameras);
        return f;
    };
    level.rig.frames(2, kDt);
    EXPECT_EQ(level.car->indexCamera, 2);
}

TEST(DriverScript, WithoutAnInputSystemTheCarsInputsAreLeftToWhoeverSetsThem) {
    Engine engine;
    RavoVehicleController* car = nullptr;
    {
        Engine::BuildScope scope(engine);
        engine.createObject("ControlGravi").addComponent<RavoSceneController>();
        CarSpawn spawn;
        spawn.recordsFile.clear();
        car = spawnCar(engine, spawn)->getComponent<RavoVehicleController>();
    }
    engine.runFrame(kDt);
    ASSERT_EQ(car->_vehicleState, State::isPlayer);
    car->verticalInput = 0.7f;
    engine.runFrame(kDt);
    EXPECT_FLOAT_EQ(car->verticalInput, 0.7f);
}

}  // namespace
}  // namespace sky
