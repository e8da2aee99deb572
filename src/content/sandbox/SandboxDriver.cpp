#include "content/sandbox/SandboxDriver.h"

#include <cmath>

#include "content/sandbox/SandboxPlainCar.h"
#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/input/Input.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

SandboxControls SandboxDriver::readDevices() const {
    SandboxControls c;
    const Input* in = engine().system<Input>();
    if (!in) return c;
    c.vertical = in->getAxis("Vertical");
    c.horizontal = in->getAxis("Horizontal");
    c.mouseX = in->getAxis("Mouse X");
    c.mouseY = in->getAxis("Mouse Y");
    c.scrollWheel = in->getAxis("Mouse ScrollWheel");
    c.handbrake = in->getKey(KeyCode::Space) || in->getKey(KeyCode::JoystickButton0) ||
                  in->getKey(KeyCode::JoystickButton10);
    return c;
}

SandboxControls SandboxDriver::sanitized(SandboxControls c) {
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    c.vertical = Clamp(finite(c.vertical), -1.0f, 1.0f);
    c.horizontal = Clamp(finite(c.horizontal), -1.0f, 1.0f);
    c.mouseX = finite(c.mouseX);
    c.mouseY = finite(c.mouseY);
    c.scrollWheel = finite(c.scrollWheel);
    return c;
}

void SandboxDriver::drive(RavoVehicleController& c) {
    // Only a car the player sits in takes the player's inputs.
    if (c._vehicleState != RavoVehicleController::ControlState::isPlayer) return;
    c.verticalInput = controls_.vertical;
    c.horizontalInput = controls_.horizontal;
    c.mouseXInput = controls_.mouseX;
    c.mouseYInput = controls_.mouseY;
    c.mouseScrollWheelInput = controls_.scrollWheel;
    // An automatic holds the handbrake while the key is down; a manual toggles it per press.
    if (c.automaticGears) {
        c.handBrakeTrue = controls_.handbrake;
    } else if (controls_.handbrake && !handbrakeHeld_) {
        c.handBrakeTrue = !c.handBrakeTrue;
    }
    handbrakeHeld_ = controls_.handbrake;
    // A car that starts on the pedal does so when the driver pushes it.
    if (!c.theEngineIsRunning && c.youCanCall && std::fabs(c.verticalInput) > 0.5f &&
        c._vehicleSettings.turnOnWhenAccelerating && c.currentFuelLiters > 0.0f) {
        c.enableEngineSound = true;
        c.startRoutine("StartEngineCoroutine", Value(true));
    }
}

void SandboxDriver::onUpdate() {
    controls_ = sanitized(script ? script(engine().time().time) : readDevices());
    if (RavoVehicleController* v = vehicle.get()) drive(*v);
    if (SandboxPlainCar* c = car.get()) c->controls = controls_;
}

}  // namespace sky
