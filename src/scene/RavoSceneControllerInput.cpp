// Reading the driver's inputs for each control scheme, the gamepad, and handing the inputs
// and the key commands to the car the player drives.
//
// All smoothing runs on the scaled frame time, so while the game eases to a stop on the
// pause screen the touch values hardly move.
#include <cmath>

#include "customisation/ControlSettings.h"
#include "customisation/Sensitivity.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using Command = Controls::Command;

// The gamepad's buttons, in the game-controller order of the input layer. They are fixed,
// like the on-foot run and jump keys, and each works only while its command's key does.
constexpr int kPadHandbrake = 0;  // A, held
constexpr int kPadHorn = 1;       // B
constexpr int kPadEngine = 2;     // X
constexpr int kPadCamera = 3;     // Y
constexpr int kPadReload = 4;     // Back
constexpr int kPadPause = 6;      // Start
constexpr int kPadShiftDown = 9;  // left shoulder
constexpr int kPadShiftUp = 10;   // right shoulder

float finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

bool RavoSceneController::touchScheme() const {
    return selectControls == ControlType::mobileJoystick ||
           selectControls == ControlType::mobileButton ||
           selectControls == ControlType::mobileVolant;
}

// ---- keys through the devices or the script -----------------------------------------------

bool RavoSceneController::commandKeyDown(Command c) const {
    if (!controls.keyEnabled(c)) return false;
    if (driverScript) {
        const auto i = static_cast<std::size_t>(c);
        return scriptNow_.pressed.test(i) || (scriptNow_.keys.test(i) && !scriptBefore_.test(i));
    }
    const Input* in = input();
    return in && in->getKeyDown(controls.key(c));
}

bool RavoSceneController::commandKeyHeld(Command c) const {
    if (!controls.keyEnabled(c)) return false;
    if (driverScript) return scriptNow_.keys.test(static_cast<std::size_t>(c));
    const Input* in = input();
    return in && in->getKey(controls.key(c));
}

bool RavoSceneController::gamepadDown(int button) const {
    const Input* in = driverScript ? nullptr : input();
    return in && in->getKeyDown(gamepadButtonKey(button));
}

bool RavoSceneController::gamepadHeld(int button) const {
    const Input* in = driverScript ? nullptr : input();
    return in && in->getKey(gamepadButtonKey(button));
}

// ---- the input stage of the frame step ----------------------------------------------------

void RavoSceneController::readDriverInputs() {
    if (!hasHands()) return;
    // A script is the keyboard, the mouse and the pad at once, whatever scheme the platform
    // picked: a drive file drives the same on a phone (or with --touch) as on a desktop.
    if (driverScript) {
        readKeyboardAndMouse();
        return;
    }
    switch (selectControls) {
        case ControlType::windows:
            readKeyboardAndMouse();
            break;
        case ControlType::mobileJoystick:
            readJoystickScheme();
            break;
        case ControlType::mobileButton:
            readButtonScheme();
            break;
        case ControlType::mobileVolant:
            readSteeringWheelScheme();
            break;
    }
    addGamepad();
}

void RavoSceneController::readKeyboardAndMouse() {
    if (driverScript) {
        verticalInput = Clamp(finite(scriptNow_.vertical), -1.0f, 1.0f);
        horizontalInput = Clamp(finite(scriptNow_.horizontal), -1.0f, 1.0f);
        mouseXInput = finite(scriptNow_.mouseX);
        mouseYInput = finite(scriptNow_.mouseY);
        mouseScrollWheelInput = finite(scriptNow_.scrollWheel);
        return;
    }
    const Input* in = input();
    if (!in) return;
    // The named axes carry the gamepad's left stick and triggers as well.
    verticalInput = Clamp(in->getAxis(_verticalInput), -1.0f, 1.0f);
    horizontalInput = Clamp(in->getAxis(_horizontalInput), -1.0f, 1.0f);
    mouseXInput = in->getAxis(_mouseXInput);
    mouseYInput = in->getAxis(_mouseYInput);
    mouseScrollWheelInput = in->getAxis(_mouseScrollWheelInput);
}

void RavoSceneController::readJoystickScheme() {
    const Joystick* move = joystickMove.get();
    const Joystick* look = joystickRotate.get();
    if (!move && !look) return;
    const float dt = engine().time().deltaTime;
    const SensibilityControlsMobile& s = sensitivityOfMobileControls;
    if (move) {
        vectorDirJoystick = Vec2(move->joystickHorizontal, move->joystickVertical);
        const float length = glm::length(vectorDirJoystick);
        if (length > 1.0f) vectorDirJoystick /= length;
        verticalInput =
            glm::length(vectorDirJoystick) * (move->joystickVertical < 0.0f ? -1.0f : 1.0f);
        horizontalInput = Lerp(horizontalInput, move->joystickHorizontal, dt * s.speedJoystickMove);
    }
    if (look) {
        mouseXInput =
            Lerp(mouseXInput, look->joystickHorizontal * s.speedJoystickCamera, dt * 5.0f);
        mouseYInput = Lerp(mouseYInput, look->joystickVertical * s.speedJoystickCamera, dt * 5.0f);
    }
    zoomStep();
}

void RavoSceneController::readCameraJoystick() {
    const Joystick* cam = joystickCamera.get();
    if (!cam) return;
    const float dt = engine().time().deltaTime;
    const float gain = sensitivityOfMobileControls._speedJoystickCamera;
    mouseXInput = Lerp(mouseXInput, cam->joystickHorizontal * gain, dt * 5.0f);
    mouseYInput = Lerp(mouseYInput, cam->joystickVertical * gain, dt * 5.0f);
}

void RavoSceneController::readButtonScheme() {
    const float dt = engine().time().deltaTime;
    const SensibilityControlsMobile& s = sensitivityOfMobileControls;
    if (buttonLeft && buttonRight)
        RavobuttonHorizontal = buttonRight->buttonInput - buttonLeft->buttonInput;
    if (ControlSettings::GetControl(engine()) == ControlSettings::CTRL_TILT) {
        // Tilt replaces the buttons, unclamped: the car limits its steering itself.
        const Input* in = input();
        const float x = in ? in->acceleration().x : 0.0f;
        RavobuttonHorizontal = finite(x * Sensitivity::TILT_MULTIPLIER);
    }
    if (buttonUp && buttonDown)
        RavobuttonVertical = buttonUp->buttonInput - buttonDown->buttonInput;
    readCameraJoystick();
    verticalInput = Lerp(verticalInput, RavobuttonVertical, dt * s.speedButtonMove);
    horizontalInput = Lerp(horizontalInput, RavobuttonHorizontal, dt * s.speedButtonDirection);
    zoomStep();
}

void RavoSceneController::readSteeringWheelScheme() {
    const float dt = engine().time().deltaTime;
    const SensibilityControlsMobile& s = sensitivityOfMobileControls;
    if (androidInputVolant) {
        if (!wheelBeingHeld && !Approximately(wheelAngle, 0.0f)) {
            // Back towards the centre at rotateSpeed, without overshooting it.
            const float step = rotateSpeed * dt;
            if (std::fabs(step) > std::fabs(wheelAngle))
                wheelAngle = 0.0f;
            else
                wheelAngle += wheelAngle > 0.0f ? -step : step;
        }
        RavobuttonHorizontal = GetClampedValue();
        if (RectTransform* r = rectT.get())
            r->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, -wheelAngle));
    }
    if (buttonUp && buttonDown)
        RavobuttonVertical = buttonUp->buttonInput - buttonDown->buttonInput;
    readCameraJoystick();
    verticalInput = Lerp(verticalInput, RavobuttonVertical, dt * s.speedButtonMove);
    horizontalInput = Lerp(horizontalInput, RavobuttonHorizontal, dt * s.speedMobileVolant);
    zoomStep();
}

void RavoSceneController::zoomStep() {
    if (!buttonScrollUp || !buttonScrollDown) return;
    mouseScrollWheelInput = (buttonScrollUp->buttonInput - buttonScrollDown->buttonInput) *
                            engine().time().deltaTime *
                            sensitivityOfMobileControls.speedScrollWheelMobile;
}

void RavoSceneController::addGamepad() {
    // A pad in the hand drives in every scheme. With the keyboard scheme its sticks are
    // already in the named axes; with the touch ones a pushed stick or trigger takes over
    // from the screen while it is pushed.
    const Input* in = driverScript ? nullptr : input();
    if (!in || in->gamepads().empty()) return;
    if (touchScheme()) {
        if (const float v = in->gamepadAxis("Vertical"); v != 0.0f) verticalInput = v;
        if (const float h = in->gamepadAxis("Horizontal"); h != 0.0f) horizontalInput = h;
    }
    const glm::vec2 look = in->gamepadLook();
    if (look.x != 0.0f) mouseXInput = look.x;
    if (look.y != 0.0f) mouseYInput = look.y;
}

// ---- to the car ---------------------------------------------------------------------------

void RavoSceneController::SetCurrentVehicleInputs() {
    if (!hasHands()) return;
    RavoVehicleController* c = drivenByPlayer();
    if (!c) return;
    c->verticalInput = verticalInput;
    c->horizontalInput = horizontalInput;
    c->mouseXInput = mouseXInput;
    c->mouseYInput = mouseYInput;
    c->mouseScrollWheelInput = mouseScrollWheelInput;
    if (touchScheme() && !driverScript) {
        // The touch hand brake only lasts with a manual box; its button is hidden otherwise.
        if (c->automaticGears) c->handBrakeTrue = false;
    } else {
        keyboardCommands(*c);
    }
    gamepadCommands(*c);
}

void RavoSceneController::keyboardCommands(RavoVehicleController& c) {
    if (commandKeyDown(Command::manualOrAutoGears)) c.automaticGears = !c.automaticGears;
    if (c.automaticGears)
        c.handBrakeTrue = commandKeyHeld(Command::handBrakeInput);
    else if (commandKeyDown(Command::handBrakeInput))
        c.handBrakeTrue = !c.handBrakeTrue;
    if (!c.automaticGears) {
        if (commandKeyDown(Command::increasedGear)) shiftUp(c);
        if (commandKeyDown(Command::decreasedGear)) shiftDown(c);
    }
    if (commandKeyDown(Command::hornInput)) c.hornIsOn = true;
    if (commandKeyDown(Command::switchingCameras)) nextCamera(c);
    if (c.youCanCall && controls.keyEnabled(Command::startTheVehicle))
        engineCommand(c, commandKeyDown(Command::startTheVehicle), true);
    if (commandKeyDown(Command::changeSuspensionHeight) &&
        !c._suspension.vehicleCustomHeights.empty())
        nextHeight(c);
    if (commandKeyDown(Command::mainLightsInput)) mainLightsCycle(c);
    if (commandKeyDown(Command::headlightsInput)) c.headlightsOn = !c.headlightsOn;
    if (commandKeyDown(Command::flashesRightAlert)) rightIndicator(c);
    if (commandKeyDown(Command::flashesLeftAlert)) leftIndicator(c);
    if (commandKeyDown(Command::warningLightsInput)) hazardLights(c);
    if (commandKeyDown(Command::extraLightsInput)) c.extraLightsOn = !c.extraLightsOn;
}

void RavoSceneController::gamepadCommands(RavoVehicleController& c) {
    if (driverScript || !input()) return;
    if (controls.keyEnabled(Command::handBrakeInput)) {
        if (c.automaticGears) {
            if (gamepadHeld(kPadHandbrake)) c.handBrakeTrue = true;
        } else if (gamepadDown(kPadHandbrake)) {
            c.handBrakeTrue = !c.handBrakeTrue;
        }
    }
    if (!c.automaticGears) {
        if (controls.keyEnabled(Command::increasedGear) && gamepadDown(kPadShiftUp)) shiftUp(c);
        if (controls.keyEnabled(Command::decreasedGear) && gamepadDown(kPadShiftDown)) shiftDown(c);
    }
    if (controls.keyEnabled(Command::hornInput) && gamepadDown(kPadHorn)) c.hornIsOn = true;
    if (controls.keyEnabled(Command::switchingCameras) && gamepadDown(kPadCamera)) nextCamera(c);
    if (controls.keyEnabled(Command::startTheVehicle) && c.youCanCall && gamepadDown(kPadEngine))
        engineCommand(c, true, false);
}

void RavoSceneController::reloadKeyStep() {
    const bool pad = controls.keyEnabled(Command::reloadScene) && gamepadDown(kPadReload);
    if (commandKeyDown(Command::reloadScene) || pad) engine().loadScene(sceneName);
}

void RavoSceneController::pauseKeyStep() {
    if (!controls.keyEnabled(Command::pause)) return;
    if (commandKeyDown(Command::pause)) pause = !pause;
    // The pad's Start is the screen's pause button: it opens and closes the pause screen
    // (but does not leave the finish screen).
    if (gamepadDown(kPadPause) && !(finishUI && finishUI->activeSelf())) Mobile_Pause(false);
    // Easing by a fixed share of the way each frame, whatever the time scale, so pausing
    // and resuming take the same number of frames.
    const float target = pause ? 0.0f : 1.0f;
    float ts = Lerp(engine().time().timeScale, target, engine().time().fixedDeltaTime * 5.0f);
    // The last steps of a float easing no longer move it: without the snap the game would
    // never quite stop, nor quite come back to full speed.
    if (std::fabs(ts - target) < 1e-4f) ts = target;
    engine().setTimeScale(ts);
}

// ---- command rules shared by keys, buttons and the gamepad --------------------------------

void RavoSceneController::shiftUp(RavoVehicleController& c) {
    if (c.currentGear < c._vehicleTorque.numberOfGears && !c.changinGears)
        c.startRoutine("ChangeGears", Value(c.currentGear + 1));
}

void RavoSceneController::shiftDown(RavoVehicleController& c) {
    if (c.currentGear >= 0 && !c.changinGears)
        c.startRoutine("ChangeGears", Value(c.currentGear - 1));
}

void RavoSceneController::nextCamera(RavoVehicleController& c) {
    // The car knows its camera list and how to step through it (wrapping after the last).
    c.nextCamera();
}

void RavoSceneController::engineCommand(RavoVehicleController& c, bool pressed, bool keyboard) {
    if (c.theEngineIsRunning) {
        if (pressed) c.startRoutine("StartEngineCoroutine", Value(false));
        return;
    }
    const bool onThrottle =
        keyboard && std::fabs(verticalInput) > 0.5f && c._vehicleSettings.turnOnWhenAccelerating;
    if (!(pressed || onThrottle) || c.currentFuelLiters <= 0.0f) return;
    c.enableEngineSound = true;
    if (!c._sounds.engineSound.empty())
        if (GameObject* holder = c.engineSoundAUD.get())
            if (auto* source = holder->getComponent<AudioSource>()) source->setPitch(0.5f);
    c.startRoutine("StartEngineCoroutine", Value(true));
}

void RavoSceneController::nextHeight(RavoVehicleController& c) {
    const int last = static_cast<int>(c._suspension.vehicleCustomHeights.size()) - 1;
    int& index = c._suspension.indexCustomSuspensionHeight;
    index = index < last ? index + 1 : 0;
}

void RavoSceneController::mainLightsCycle(RavoVehicleController& c) {
    if (!c.lowLightOn && !c.highLightOn) {
        c.lowLightOn = true;
        c.brakeLightsIntensity = 0.5f;
    } else if (c.lowLightOn && !c.highLightOn) {
        c.lowLightOn = false;
        c.highLightOn = true;
        c.brakeLightsIntensity = 0.5f;
    } else if (!c.lowLightOn && c.highLightOn) {
        c.highLightOn = false;
        c.brakeLightsIntensity = 0.0f;
    }
}

void RavoSceneController::rightIndicator(RavoVehicleController& c) {
    if (c.alertOn) return;
    c.rightBlinkersOn = !c.rightBlinkersOn;
    c.leftBlinkersOn = false;
    c.disableBlinkers1 = c.rightBlinkersOn;
}

void RavoSceneController::leftIndicator(RavoVehicleController& c) {
    if (c.alertOn) return;
    c.rightBlinkersOn = false;
    c.leftBlinkersOn = !c.leftBlinkersOn;
    c.disableBlinkers1 = c.leftBlinkersOn;
}

void RavoSceneController::hazardLights(RavoVehicleController& c) {
    c.alertOn = !c.alertOn;
    c.rightBlinkersOn = c.leftBlinkersOn = c.alertOn;
}

}  // namespace sky
